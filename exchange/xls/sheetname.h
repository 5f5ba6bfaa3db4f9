#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

// Sheet names a spreadsheet accepts: 1 to 31 characters, none of
// : \ / ? * [ ] or control characters, no apostrophe at either end, and no
// two names in a workbook equal when case is ignored.

bool isValidSheetName(const QString& name);

// The name to give a sheet that should be called wanted: forbidden
// characters become '_', apostrophes at the ends go, the rest is cut to 31
// characters; a name already in taken gets " (2)", " (3)" ... A name that
// comes out empty is replaced by fallback.
QString makeSheetName(const QString& wanted, const QStringList& taken, const QString& fallback);

}  // namespace kelvora
