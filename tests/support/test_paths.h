// Where this build put what the tests reach outside their own program: the helper programs, the
// sources and Qt's headers. Those paths differ from one clone to the next, so they live in one
// small unit that CMake writes into the build folder (tests/test_paths.cpp) and not in the tests'
// own units: those then compile to the same object in every clone, and the compiler cache reuses
// them from another clone's build.
#pragma once

namespace test_paths {

// The second copy of the storage routines (tests/core/storage/storage_child.cpp).
const char* StorageChild();
// The program that finds the data folder (tests/core/storage/data_folder_child.cpp).
const char* DataFolderChild();
// The program that program_paths_test runs in: its own, or the gathered one it is part of.
const char* ProgramPathsTestProgram();
// The root of the sources.
const char* SourceRoot();
// The folder of Qt's module header folders (QtCore, QtGui, ...).
const char* QtHeaders();

}  // namespace test_paths
