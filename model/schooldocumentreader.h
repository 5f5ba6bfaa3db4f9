#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "schoolmodel.h"

#include <initializer_list>

namespace kelvora {

struct SchoolDocument;

// Keys of the file: rule kinds 0..7 ("morningOnly", ...) and terms 0..1
// ("spring", "autumn").
QString ruleKindKey(int kind);
QString termKey(int term);

// Reads the values of a school document into a SchoolDocument, checking each
// one: its type, its range, and every count against the model's capacities.
// It stops at the first problem and keeps one message that names the value by
// its place in the file, e.g. curriculumSchemes[2].periods[3][5].
class SchoolDocumentReader {
 public:
  void read(const QJsonObject& root, SchoolDocument& out);
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  void readSettings(const QJsonObject& root, SchoolDocument& out);
  void readDivisions(const QJsonObject& root, SchoolDocument& out);
  void readRules(const QJsonObject& root, SchoolDocument& out);
  void readCurriculum(const QJsonObject& root, SchoolDocument& out);
  void readPeriodTimes(const QJsonObject& root, SchoolDocument& out);
  void readClasses(const QJsonObject& root, SchoolDocument& out);
  void readTeachers(const QJsonObject& root, SchoolDocument& out);
  void readAssignment(const QJsonObject& root, SchoolDocument& out);
  void readMaster(const QJsonObject& root, SchoolDocument& out);
  void readActivities(const QJsonObject& root, SchoolDocument& out);
  void readVenueLimits(const QJsonObject& root, SchoolDocument& out);
  void readSubjectNames(const QJsonObject& root, SchoolDocument& out);

  // After a failure these return neutral values and report nothing more.
  QJsonValue member(const QJsonObject& object, const QString& key, const QString& path);
  QJsonObject object(const QJsonValue& value, const QString& path);
  // `size` -1: any length up to `most`.
  QJsonArray array(const QJsonValue& value, const QString& path, int size, int most = 0);
  int integer(const QJsonValue& value, const QString& path, int low, int high);
  int oneOf(const QJsonValue& value, const QString& path, std::initializer_list<int> allowed);
  bool boolean(const QJsonValue& value, const QString& path);
  // A list of distinct week slots 0..48.
  SlotSet slotSet(const QJsonValue& value, const QString& path);
  QString text(const QJsonValue& value, const QString& path);
  void fail(const QString& message);

  QString error_;
};

}  // namespace kelvora
