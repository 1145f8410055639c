#pragma once
// Where the kernel backends keep the contract differently: one named row each, its value for
// every backend in the backend's folder (posix/differences.cpp, win32/differences.cpp). The
// contract suite holds each backend to its own row.

namespace kernel_test {

struct Differences {
  // A process killed while it holds a named object leaves that object's files in the object
  // folder; they must not count for the next process.
  bool killedHolderLeavesFiles;
  // A mutex with an empty name is refused; else it is the folder's own unnamed object.
  bool emptyNameRefused;
};

extern const Differences kDifferences;

}  // namespace kernel_test
