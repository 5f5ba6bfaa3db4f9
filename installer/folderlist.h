#pragma once

#include <QListWidget>
#include <QString>

namespace kelvora::setup {

// The folder list: the chain of folders from the drive's root down to the
// current folder, then the current folder's subfolders, each line indented
// one step deeper than its parent. Double-clicking (or Enter on) a line makes
// it the current folder.
class FolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent = nullptr);

  QString root() const { return root_; }
  QString path() const { return path_; }
  // A new drive: its root becomes both the top of the list and the current
  // folder.
  void setRoot(const QString& root);
  // Makes `path` the current folder; one outside the root moves the root to it.
  void setPath(const QString& path);

 signals:
  void pathChanged(const QString& path);

 private:
  void rebuild();

  QString root_;
  QString path_;
};

}  // namespace kelvora::setup
