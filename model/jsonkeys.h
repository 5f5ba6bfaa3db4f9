#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora {

// The place of a key that an object of `json` names twice, such as
// "teachers[3].name"; empty when every key is named once. `json` must be
// valid JSON: a parser keeps only one of the two values without a word,
// which would let a hand-edited file say two things at once.
QString repeatedKey(const QByteArray& json);

}  // namespace kelvora
