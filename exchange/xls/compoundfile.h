#pragma once

#include "xlsresult.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kelvora {

// One stream or storage of a compound file, held in memory.
struct CfbEntry {
  QString name;
  bool storage = false;
  QByteArray data;     // a stream's bytes
  QByteArray classId;  // a storage's 16-byte class id
  std::vector<CfbEntry> children;
};

// The compound-file (OLE2) container of an .xls workbook. Reading checks the
// layout first and then lets libgsf extract the streams; writing lets libgsf
// lay out a version 3 file (512-byte sectors, mini stream for small streams).
class CompoundFile {
 public:
  static XlsResult<CompoundFile> read(const QByteArray& file);
  XlsResult<QByteArray> write() const;

  // A stream directly below the root, or nullptr.
  const QByteArray* stream(const QString& name) const;
  // Replaces or adds a stream directly below the root.
  void setStream(const QString& name, const QByteArray& data);

  int majorVersion() const { return major_; }
  QByteArray rootClassId;
  std::vector<CfbEntry> entries;

 private:
  int major_ = 3;
};

}  // namespace kelvora
