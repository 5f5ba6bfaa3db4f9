#pragma once

#include <QString>

namespace kelvora {

struct Workload;

// 课时统计 as an .xls workbook at `path`: one sheet, the headings in the
// first row, one teacher a row. An error message in Chinese, empty on success.
QString exportWorkload(const Workload& workload, const QString& path);

}  // namespace kelvora
