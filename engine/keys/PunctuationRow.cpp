// The US punctuation row by key position, and the stroke keys found
// through it.
#include <cstring>

#include "engine/CChnChars.h"
#include "engine/internal/ChoiceHelpers.h"

// The US punctuation row in key-position order: a character's index here is the keyPos that
// GetKeyContext stores.
const char cPosToCharUS[kPunctRowKeys] = {'`', '-', '=', '[', ']', ';', '\'', ',', '.', '/', '\\'};
typKeyContext keyContext = {};
int gIsKeyContextValid = 0;

// Clears the layout words and sets keyPos only when key is one of the row's characters. The global
// flag, which is also the return value, is 1 only then. On no match keyPos keeps its old value.
int CChnChars::GetKeyContext(unsigned long key, unsigned long, typKeyContext* ctx, unsigned long) {
  gIsKeyContextValid = 0;
  if (!ctx) return 0;
  ctx->layoutWord[0] = ctx->layoutWord[1] = 0;
  for (int i = 0; i < kPunctRowKeys; ++i) {
    if (static_cast<unsigned char>(cPosToCharUS[i]) == key) {
      ctx->keyPos = static_cast<uint16_t>(i);
      gIsKeyContextValid = 1;
      break;
    }
  }
  return gIsKeyContextValid;
}

// Refreshes the global keyContext as a side effect. The result depends only on ch: ch 0 is
// excluded because strchr would otherwise match the string's terminator.
int CChnChars::IsBiHuaCode(unsigned long key, unsigned long ch, unsigned long) {
  GetKeyContext(key, 0, &keyContext, 0);
  return ch != 0 && ch < 0x80 && strchr(gszBiHuaMa, static_cast<int>(ch)) ? 1 : 0;
}

// Strokes 1 to 4 map to '-', '=', '[' and ']'. Every other value maps to ';', or to '/' when the
// semicolon is a double-pinyin final.
char CChnChars::Translate2NormalBiHua(short stroke) {
  switch (stroke) {
    case 1: return '-';
    case 2: return '=';
    case 3: return '[';
    case 4: return ']';
    default: return choicehelp::SemicolonIsShuangPinFinal() ? '/' : ';';
  }
}
