# Included by bench/CMakeLists.txt. Benchmarks on a large sample (half a million codes, a result
# of 444,000 rows): the codes list of the biggest key and the finishing of an elaboration, the
# paths that must keep the window answering and take seconds, not minutes. Built with the project
# so that they keep compiling; run on demand with bench/grande/run_codici_termina.sh (never in CI).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(kyx_bench_grande_comune STATIC grande/grande_comune.cpp)
target_link_libraries(kyx_bench_grande_comune PUBLIC kyx_bench_support Qt6::Widgets)

add_executable(bench_grande_codici grande/codici.cpp)
target_link_libraries(bench_grande_codici PRIVATE kyx_bench_grande_comune kyx_views)

add_executable(bench_grande_termina grande/termina.cpp)
target_link_libraries(bench_grande_termina PRIVATE kyx_bench_grande_comune kyx_views kyx_layouts kyx_engine)
