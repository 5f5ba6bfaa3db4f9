/*
 * Builds a one-sheet workbook in memory from rows of strings and can put it on disk. The layout
 * comes first, through WorkbookBuilder: formats, column widths, row heights and blank formatted
 * cells. The builder's stream is then reopened as a Workbook and the texts are written into those
 * cells. writeTableWorkbook checks the target before building and replaces the file only once the
 * bytes exist.
 */
#include "tableworkbook.h"

#include "regularfile.h"
#include "xls/workbook.h"
#include "xls/workbookbuilder.h"

#include <algorithm>

namespace kelvora {

XlsResult<QByteArray> tableWorkbook(const QString& sheetName, const std::vector<QStringList>& rows,
                                    const std::vector<double>& widths) {
  // The longest row sets the grid, so shorter rows still get boxed blank cells up to the last
  // column.
  int columns = 0;
  for (const QStringList& row : rows) columns = std::max(columns, int(row.size()));
  WorkbookBuilder builder;
  const int bold = builder.addFont({QStringLiteral("宋体"), 11, true});
  CellStyle box{0, CellStyle::Align::Left};
  box.left = box.right = box.top = box.bottom = CellStyle::Line::Thin;
  const int cellXf = builder.cellFormat(box);
  CellStyle head = box;
  head.font = bold;
  head.align = CellStyle::Align::Center;
  const int headXf = builder.cellFormat(head);
  PageSetup page;
  page.fitHeight = 0;
  page.titleRowFirst = page.titleRowLast = 1;
  const int sheet = builder.addSheet(sheetName, page);
  // Columns count from 1, widths from 0: with two widths and four columns, columns 2 to 4 take
  // widths[1]. The check for empty widths also keeps size() - 1 from wrapping round.
  for (int k = 1; k <= columns && !widths.empty(); ++k)
    builder.setColumnWidth(sheet, k, k, widths[std::min(std::size_t(k - 1), widths.size() - 1)]);
  for (int r = 1; r <= int(rows.size()); ++r) {
    builder.setRow(sheet, r, 18);
    for (int k = 1; k <= columns; ++k) builder.setFormattedCell(sheet, r, k, r == 1 ? headXf : cellXf);
  }
  auto book = Workbook::fromStream(builder.stream());
  if (!book) return book.failure();
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (qsizetype k = 0; k < rows[r].size(); ++k)
      if (!rows[r][k].isEmpty()) book->writeText(sheet, int(r) + 1, int(k) + 1, rows[r][k]);
  return book->toData();
}

QString writeTableWorkbook(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows,
                           const std::vector<double>& widths) {
  if (const QString problem = replaceTargetProblem(path); !problem.isEmpty()) return problem;
  const auto data = tableWorkbook(sheetName, rows, widths);
  if (!data) return QStringLiteral("无法生成工作簿：%1").arg(data.message());
  return replaceFile(path, data.value());
}

}  // namespace kelvora
