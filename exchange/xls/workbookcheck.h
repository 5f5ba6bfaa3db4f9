#pragma once

#include "xlsresult.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kelvora {

// Reads a written workbook back and checks what readers rely on: a sound
// compound file, records within the size limit, sheet offsets landing on
// their BOF, INDEX and DBCELL pointing where they claim, DIMENSIONS covering
// every cell, the shared strings and their counts, format indexes in range,
// sheet names valid and unique, one active sheet at most.
class WorkbookCheck {
 public:
  static XlsStatus run(const QByteArray& file);
  static XlsStatus runStream(QByteArrayView stream);
};

}  // namespace kelvora
