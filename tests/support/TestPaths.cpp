/*
 * Fixes the source, build and distribution roots at compile time, each built once into a
 * function-local static, and gives each ScratchDir object a temporary folder that lasts as long as
 * the object does.
 */
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kvrtest {

const std::string& SourceDir() {
  static const std::string dir = KVR_TEST_SOURCE_DIR;
  return dir;
}

const std::string& BinaryDir() {
  static const std::string dir = KVR_TEST_BINARY_DIR;
  return dir;
}

const std::string& DistDir() {
  static const std::string dir = KVR_TEST_DIST_DIR;
  return dir;
}

ScratchDir::ScratchDir() : ScratchDir(std::filesystem::temp_directory_path().string()) {}

ScratchDir::ScratchDir(const std::string& parent) {
  std::string tmpl = (std::filesystem::path(parent) / "kvrtest.XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX of tmpl in place and creates the folder, so m_path is set
  // only after it succeeded.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
  m_path = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(m_path, ec);
}

std::string ScratchDir::File(const std::string& name) const { return m_path + "/" + name; }

}  // namespace kvrtest
