#pragma once

#include <QListWidget>
#include <QString>

namespace kelvora::setup {

// The folder list: the chain of folders from the drive's root down to the
// current folder, then the current folder's subfolders, each line indented
// one step deeper than its parent. Double-clicking (or Enter on) a line makes
// it the current folder. Hidden folders are shown where they are needed: on
// the way to the landmark, and everywhere once inside a hidden folder.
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
  // Hidden folders are listed when the current folder lies inside one;
  // elsewhere only those on the way to the landmark are.
  void setLandmark(const QString& path);

 signals:
  void pathChanged(const QString& path);

 private:
  void rebuild();

  QString root_;
  QString path_;
  QString landmark_;
};

}  // namespace kelvora::setup
