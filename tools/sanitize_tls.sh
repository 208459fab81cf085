#!/usr/bin/env bash
# Tells whether the sanitizer runtime of a compiler misreads the thread-local blocks of libraries
# loaded at run time (dlopen), so that its leak check crashes at the program's end
# ("Tracer caught signal 11"). tools/sanitize.sh runs it and, when the fault is there, turns off
# the runtime's tracking of those blocks (intercept_tls_get_addr=0).
#   bash tools/sanitize_tls.sh CC WORKDIR
# Exit status: 0 the runtime has the fault, 1 it has not, 2 it could not be told.
#
# The fault: the runtime intercepts __tls_get_addr and guesses each new block's bounds. A block
# that starts 16 bytes into a page is taken for the header of an allocator that glibc 2.19 to 2.24
# used, and the two words before it are read as the block's start and size. Since glibc 2.25 the
# blocks come from malloc, and there those two words are the sanitizer's own chunk header: the
# leak check then scans a range that starts at the block's allocating thread and stack number and
# is as long as its flags and size read as one number, and its tracer dies on the first unmapped
# page. A block of up to 16 bytes lands there once in 128 (that size class has 32-byte chunks), so
# the crash comes and goes with any change to the program's earlier allocations, but a given
# build and run hit it every time. The runtimes of GCC 14 and LLVM 17 ask
# their allocator for the block's bounds instead.
#
# Turning the tracking off loses no leak: the blocks are malloc'ed and hang from the thread's
# vector of blocks, which the check reaches from the thread's own descriptor, so what they point
# to stays reachable; a real leak is still reported (this probe checks both).
set -uo pipefail
CC=${1:?compiler}
DIR=${2:?work folder}
mkdir -p "$DIR"

cat >"$DIR/modulo.c" <<'EOF'
#include <stdlib.h>
/* A library loaded with dlopen: its thread-local variable lives in a block malloc'ed per thread. */
__thread void *tenuto;
void **posto(void) { return &tenuto; }
EOF
cat >"$DIR/prova.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static void **(*posto)(void);
static volatile int trovato;
/* Each thread touches the library's variable; the one whose block starts 16 bytes into a page
   stays alive, holding a block of its own there, while the program ends and the leak check runs. */
static void *filo(void *a) {
  void **p = posto();
  (void)a;
  if ((uintptr_t)p % 4096 == 16) {
    *p = malloc(1234);
    trovato = 1;
    for (;;) pause();
  }
  return NULL;
}
__attribute__((noinline)) static void perdi(void) {
  for (int i = 0; i < 8; ++i) { void *volatile p = malloc(777); (void)p; }
}
__attribute__((noinline)) static void pulisci(void) {
  volatile char b[8192];
  memset((char *)b, 0, sizeof b);
}
int main(int argc, char **argv) {
  void *h = dlopen(argv[1], RTLD_NOW);
  if (!h) return 3;
  posto = (void **(*)(void))dlsym(h, "posto");
  *posto() = malloc(1234); /* held only there, by the main thread */
  if (argc > 2) { perdi(); pulisci(); } /* a real leak, which must still be reported */
  for (int i = 0; i < 4000 && !trovato; ++i) {
    pthread_t t;
    if (pthread_create(&t, NULL, filo, NULL) != 0) return 3;
    while (!trovato && pthread_tryjoin_np(t, NULL) != 0) usleep(50);
  }
  if (!trovato) return 4;
  puts("found");
  fflush(stdout);
  return 0;
}
EOF
"$CC" -g -fPIC -shared -o "$DIR/libmodulo.so" "$DIR/modulo.c" || exit 2
"$CC" -g -O0 -fsanitize=address -o "$DIR/prova" "$DIR/prova.c" -ldl -lpthread || exit 2

corri() { ASAN_OPTIONS="detect_leaks=1$1" LSAN_OPTIONS='' "$DIR/prova" "$DIR/libmodulo.so" ${2:+perdi} 2>&1; }
out=$(corri "")
case "$out" in
  *"Tracer caught signal"*) ;;
  found) exit 1 ;;
  *) exit 2 ;;
esac
# The fault is there: with the tracking off the same run must end clean, and a real leak must
# still be found, or the setting would be no remedy.
[ "$(corri :intercept_tls_get_addr=0)" = found ] || exit 2
case "$(corri :intercept_tls_get_addr=0 perdi)" in
  *"Direct leak of 6216 byte(s) in 8 object(s)"*) ;;
  *) exit 2 ;;
esac
exit 0
