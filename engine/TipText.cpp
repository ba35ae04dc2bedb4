/*
 * Chooses a tip's text at each read; English falls back to Chinese when eng is null.
 */
#include "engine/TipText.h"

#include "engine/InputSettings.h"

bool TipsInEnglish() { return cfgInputManager.ChnUI == 0; }

const char* TipText::Get() const { return TipsInEnglish() && eng ? eng : chn; }
