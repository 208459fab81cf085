#pragma once
// How the program's threads share the allocator's heaps.

namespace kyx::host {

// Called once as a program starts, before its long work starts threads: every thread allocates
// from one of two heaps. By default each thread that allocates while another does gets a heap of
// its own, up to eight per core, and what is freed in one heap serves that heap only: the threads
// of long work (the indexes of a result built beside its finishing, descriptions read ahead)
// each left tens of MB in heaps of their own, which the window's thread could not reuse for the
// next result, so that a session's peak grew with its runs. With the C library's allocator
// only; elsewhere nothing is done.
void ShareHeaps();

}  // namespace kyx::host
