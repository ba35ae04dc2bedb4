#include "framework/ImageLoad.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "base/FixedMaps.h"
#include "base/ProgramLines.h"
#include "base/RegularFile.h"
#include "framework/CWinApp.h"
#include "framework/ResourceCompiler.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"

namespace {

CString ResDir() {
  return (uniqueAFCAppPointer ? uniqueAFCAppPointer->m_strProgDir : CString()) + "res";
}

// dir + "/" + the matching name (dir + "/" when none matches).
CString MatchedPath(const CString& dir, const char* name) {
  return dir + "/" + GetMatchingRealFileNameForCaseInSensitiveName(dir, name);
}

}  // namespace

CString GetMatchingRealFileNameForCaseInSensitiveName(const char* dir, const char* name) {
  CString found;
  if (!dir || !name) return found;
  dirent** entries = nullptr;
  const int n = scandir(dir, &entries, nullptr, alphasort);
  if (n < 0) return found;
  for (int i = 0; i < n; ++i) {
    if (strcasecmp(entries[i]->d_name, name) == 0) found = entries[i]->d_name;
    std::free(entries[i]);
  }
  std::free(entries);
  return found;
}

CString GetResImgPathFromId(int id) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", id);
  IResourceCompiler* rc =
      uniqueAFCAppPointer ? uniqueAFCAppPointer->GetResourceCompiler() : nullptr;
  CString name;
  bool known = false;
  if (rc) {
    const AMapStringToString* bitmaps = rc->GetBitmapTable();
    const AMapStringToString* icons = rc->GetIconTable();
    known = (bitmaps && bitmaps->Lookup(key, name)) || (icons && icons->Lookup(key, name));
  }
  // An id the script does not name (a script that was not read, which its
  // own line said): no picture, and no line of its own.
  if (!known) return CString();
  return MatchedPath(ResDir(), name);
}

namespace {

// What a decoder's failure says, without its frame ("Decoder error: ",
// the line end) and without the open's own words, which name the file.
std::string DecoderFault(const std::string& text) {
  std::string fault = text;
  if (fault.rfind("Decoder error: ", 0) == 0) fault.erase(0, 15);
  while (!fault.empty() && (fault.back() == '\n' || fault.back() == ' ')) fault.pop_back();
  if (fault.rfind("Opening ", 0) == 0) return "it cannot be read";
  return fault;
}

// The one line of a picture not shown, in the form of every damaged file's.
void SayNotLoaded(const char* path, const std::string& fault) {
  regularfile::Why why;
  const int fd = regularfile::Open(path, regularfile::Links::kFollow, &why);
  if (fd >= 0) close(fd);
  if (why.refusal == regularfile::Refusal::kMissing) {
    programlines::SayF("%s is missing; it is not shown", path);
    return;
  }
  const std::string text = why.refusal == regularfile::Refusal::kNotRegular
                               ? std::string("it is ") + regularfile::KindText(why.fileType)
                           : why.refusal == regularfile::Refusal::kNone
                               ? DecoderFault(fault)
                               : "it cannot be read: " + why.Text();
  programlines::SayF("%s is damaged (%s); it is not shown", path, text.c_str());
}

}  // namespace

PLAnyBmp* LoadPLBmp(const char* path) {
  // No name: a picture the resource script did not name, said already.
  if (!path || !*path) return nullptr;
  const char* shown = path;
  // The decoders report every failure by throwing; a broken or missing
  // image must never end the program.
  try {
    auto bitmap = std::make_unique<PLAnyBmp>();
    PLAnyPicDecoder decoder;
    decoder.OpenFile(shown, nullptr);
    decoder.MakeBmp(bitmap.get(), 32);
    decoder.Close();
    return bitmap.release();
  } catch (const PLTextException& e) {
    SayNotLoaded(shown, static_cast<const char*>(e));
  } catch (const std::exception& e) {
    SayNotLoaded(shown, e.what());
  }
  return nullptr;
}

XImage* LoadBmpId(int id) { return LoadBmpFile(GetResImgPathFromId(id)); }

XImage* LoadBmp(char* name) {
  if (!name) return nullptr;
  return LoadBmpFile(MatchedPath(ResDir(), name));
}
