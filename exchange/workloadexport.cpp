#include "workloadexport.h"

#include "regularfile.h"
#include "workload.h"
#include "xls/workbook.h"
#include "xls/workbookbuilder.h"

namespace kelvora {

QString exportWorkload(const Workload& workload, const QString& path) {
  if (const QString problem = replaceTargetProblem(path); !problem.isEmpty()) return problem;
  const QStringList headings = workload.headings();
  const int columns = int(headings.size());
  const int rows = int(workload.rows.size());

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
  const int sheet = builder.addSheet(QStringLiteral("课时统计"), page);
  for (int k = 1; k <= columns; ++k) {
    // The lists of classes and subjects are the wide ones.
    const QString& h = headings[k - 1];
    const double width = h == QStringLiteral("任教班级") ? 40 : h == QStringLiteral("任教学科") || h == QStringLiteral("班主任") ? 16 : 10;
    builder.setColumnWidth(sheet, k, k, width);
  }
  for (int r = 1; r <= rows + 1; ++r)
    for (int k = 1; k <= columns; ++k) builder.setFormattedCell(sheet, r, k, r == 1 ? headXf : cellXf);

  auto book = Workbook::fromStream(builder.stream());
  if (!book) return QStringLiteral("无法生成课时统计表：%1").arg(book.message());
  for (int k = 0; k < columns; ++k) book->writeText(sheet, 1, k + 1, headings[k]);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k) book->writeText(sheet, r + 2, k + 1, workload.text(r, k));
  const auto data = book->toData();
  if (!data) return QStringLiteral("无法生成课时统计表：%1").arg(data.message());
  return replaceFile(path, data.value());
}

}  // namespace kelvora
