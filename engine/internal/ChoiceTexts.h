// ChoiceTexts.h: the fixed GBK texts of the candidate display, its status
// tips, the selection and the key editing (the status line is put together
// from them at each display), each with its English twin (engine/TipText.h).
#pragma once

#include "engine/TipText.h"

namespace choicetext {

extern const TipText kNoSuchTone;
extern const TipText kNoSuchStrokes;
extern const TipText kPagingHint;
extern const TipText kFullPinyinIs;
extern const TipText kShouldSpell;
extern const TipText kZuCiWiderNarrower;
extern const TipText kZuCiWider;
extern const TipText kVModeOneKeyScheme1;
extern const TipText kVModeOneKey;
extern const TipText kVModeMoreKeysScheme1;
extern const TipText kVModeMoreKeys;
extern const TipText kVModeFullOneKey;
extern const TipText kVModeFullMoreKeys;
extern const TipText kMultiRowHelp;
extern const TipText kRotate3;
extern const TipText kRotate4;
extern const TipText kRotate5;
extern const TipText kRotate6;
extern const TipText kRotate7Head;
extern const TipText kRotate7Bracket;
extern const TipText kRotate7Tail;
extern const TipText kRotate8;
extern const TipText kRotateZuCiInsert;
extern const TipText kRotateZuCi;
extern const TipText kRotateReturnAsTyped;
extern const TipText kCorrectionHint;
extern const TipText kFirstKeyRule;
extern const TipText kSpelledAs;
extern const TipText kSpelledAsFuzzy;
extern const TipText kSpelledAsKey;
extern const TipText kReadingGap;
extern const TipText kTypedAs;
extern const TipText kTypedAsKG;
extern const TipText kShrinkSegmentTip;
extern const TipText kNoBig5Form;

}  // namespace choicetext
