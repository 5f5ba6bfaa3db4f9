#pragma once

#include <QString>

namespace kelvora {

// The pinyin initials of a name, lower case: "王芳" → "wf". Letters and
// digits stand for themselves; a character without a known initial (rare
// characters outside the common set, punctuation) is left out. Used to find
// a teacher by typing "wf".
QString pinyinInitials(const QString& text);

}  // namespace kelvora
