#pragma once
// A watch on renames: `prima` runs on the renaming thread just before every rename(2) that the
// test program makes through the C library (std::rename and the program's own whole-file writers
// among them), with the two paths, until it is set empty. A test acts there, at the step that
// puts a file in place: it kills the writer between the write and the rename. Set it only while
// no rename runs.
#include <functional>

namespace kyx::test {

void Prima_Di_Rinominare(std::function<void(const char* da, const char* a)> prima);

}  // namespace kyx::test
