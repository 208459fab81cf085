# Included by ctest for one harness's corpus (tests/fuzz/CMakeLists.txt sets the corpus_ variables):
# one test per input the corpus folder holds when ctest runs, so that an input added after the
# build is replayed too. Each test is the program's replay of that input alone (KYX_CORPUS_INPUT,
# corpus_test.cpp), named as the replay names it: <harness>/Corpus.RunsClean/<file name with
# every character but a letter or a digit made "_">.
if(NOT EXISTS "${corpus_program}")
  add_test("${corpus_harness}_NOT_BUILT" "${corpus_harness}_NOT_BUILT")
else()
  file(GLOB corpus_inputs LIST_DIRECTORIES false RELATIVE "${corpus_folder}" "${corpus_folder}/*")
  list(SORT corpus_inputs)
  foreach(corpus_input IN LISTS corpus_inputs)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" corpus_name "${corpus_input}")
    set(corpus_test "${corpus_harness}/Corpus.RunsClean/${corpus_name}")
    add_test("${corpus_test}" "${corpus_program}" "--gtest_filter=${corpus_harness}/Corpus.*")
    set_tests_properties("${corpus_test}" PROPERTIES TIMEOUT ${corpus_timeout}
      WORKING_DIRECTORY "${corpus_working_dir}" ENVIRONMENT "KYX_CORPUS_INPUT=${corpus_folder}/${corpus_input}")
  endforeach()
endif()
