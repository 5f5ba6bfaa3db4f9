/*
 * Lays the workload out as a table of strings, the headings as the first row and then the texts of
 * each workload row, and hands it with one width per column to the workbook writer, whose result
 * string is returned unchanged.
 */
#include "workloadexport.h"

#include "tableworkbook.h"
#include "workload.h"

namespace kelvora {

QString exportWorkload(const Workload& workload, const QString& path) {
  const QStringList headings = workload.headings();
  std::vector<QStringList> rows{headings};
  std::vector<double> widths;
  for (const QString& h : headings)
    // The lists of classes and subjects are the wide ones.
    widths.push_back(h == QStringLiteral("任教班级") ? 40 : h == QStringLiteral("任教学科") || h == QStringLiteral("班主任") ? 16 : 10);
  for (int r = 0; r < int(workload.rows.size()); ++r) {
    QStringList row;
    for (int k = 0; k < int(headings.size()); ++k) row << workload.text(r, k);
    rows.push_back(row);
  }
  return writeTableWorkbook(path, QStringLiteral("课时统计"), rows, widths);
}

}  // namespace kelvora
