/*
 * Reads a regular file into an in-memory buffer sized to the whole file, filling it lazily in
 * steps of at least 4096 bytes as readers ask for data. Open checks the size against
 * kPLMaxFileSize, allocates the buffer and loads the first chunk. GetBufferPtr peeks without
 * consuming, ReadNBytes consumes, and ReadEverything loads the rest. m_Loaded counts the filled
 * bytes and m_ReadPos marks where reading stands.
 */
#include "image/PLFileSource.h"

#include <new>

#include "base/RegularFile.h"
#include "image/PLConstants.h"
#include "image/PLTextException.h"

namespace {
constexpr int kLoadChunk = 4096;
}  // namespace

PLFileSource::PLFileSource(PLIProgressNotification* notification)
    : PLDataSource(notification), m_pFile(nullptr), m_Loaded(0), m_ReadPos(0) {}

PLFileSource::~PLFileSource() {
  if (m_pFile != nullptr) Close();
}

int PLFileSource::Open(const char* path) {
  if (m_pFile != nullptr) Close();
  if (path == nullptr || *path == '\0') return -1;
  // Only a regular file: a pipe in its place would hold the open for good,
  // a device would have no end.
  std::FILE* file = regularfile::OpenStream(path, regularfile::Links::kFollow, nullptr);
  if (file == nullptr) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // A failed seek back to the start also rejects the file, since fread must begin at offset zero.
  if (size < 0 || size > kPLMaxFileSize || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return -1;
  }
  try {
    // Catching bad_alloc turns a buffer too large to allocate into the same -1 as any other failed
    // open.
    m_Buffer.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    return -1;
  }
  m_pFile = file;
  m_Loaded = 0;
  m_ReadPos = 0;
  PLDataSource::Open(path, static_cast<int>(size));
  try {
    loadUpTo(kLoadChunk);
  } catch (const PLTextException&) {
    // A file shorter than it claimed leaves the source closed, with the buffer freed.
    Close();
    return -1;
  }
  return 0;
}

void PLFileSource::loadUpTo(int64_t end) {
  // Example: size 5000, m_ReadPos 4090, 4096 loaded; GetBufferPtr(16) asks up to 8186, clamped to
  // 5000.
  if (end > GetFileSize()) end = GetFileSize();
  if (end <= m_Loaded) return;
  const size_t want = static_cast<size_t>(end - m_Loaded);
  const size_t got = std::fread(m_Buffer.data() + m_Loaded, 1, want, m_pFile);
  m_Loaded += static_cast<int32_t>(got);
  if (got != want) {
    // The file shrank after it was opened: what it claimed is not there.
    throw PLTextException(PL_ERREND_OF_FILE, "End of file reached while decoding.\n");
  }
}

void PLFileSource::Close() {
  // Swapping with an empty vector releases the capacity, which clear alone would keep.
  std::vector<uint8_t>().swap(m_Buffer);
  PLDataSource::Close();
  if (m_pFile != nullptr) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_Loaded = 0;
  m_ReadPos = 0;
}

uint8_t* PLFileSource::GetBufferPtr(int minBytes) {
  if (minBytes > m_Loaded - m_ReadPos) {
    const int64_t need = int64_t{m_ReadPos} + (minBytes > kLoadChunk ? minBytes : kLoadChunk);
    loadUpTo(need);
  }
  return m_Buffer.data() + m_ReadPos;
}

uint8_t* PLFileSource::ReadNBytes(int count) {
  accountRead(count);
  loadUpTo(int64_t{m_ReadPos} + count);
  uint8_t* p = m_Buffer.data() + m_ReadPos;
  m_ReadPos += count;
  return p;
}

uint8_t* PLFileSource::ReadEverything() {
  loadUpTo(GetFileSize());
  return m_Buffer.data() + m_ReadPos;
}
