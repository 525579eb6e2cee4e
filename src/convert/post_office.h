#pragma once
// The Post Office: a small window whose drop box takes rich text and files dragged from other
// programs, and whose buttons convert what it holds into the active document.

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace kalvane {

class ConvertHost;
class Converter;
class EditorBuffer;

class DragDrop_Dialog : public QDialog {
    Q_OBJECT
  public:
    DragDrop_Dialog(Converter& converter, ConvertHost& host, QWidget* parent);
    ~DragDrop_Dialog() override;

    // Opened by a command and in use, until Close.
    bool hello = false;

    // C_Table, C_Text and C_Outline: 0 table, 1 text, 2 outline.
    void drop_process(int index);

    // DocDrop, holding what was dropped until a conversion takes it.
    EditorBuffer& drop_box() { return *DocDrop; }
    // The mailbox picture shown: 1 empty, 2 something dropped.
    int picture() const { return picture_; }

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void show_picture(int n);
    void close_clicked();
    void files_dropped(const QStringList& paths);

    Converter& converter_;
    ConvertHost& host_;
    bool converting_ = false;
    int picture_ = 1;
    EditorBuffer* DocDrop = nullptr;
    QLabel* DocPic = nullptr;
    QLabel* Label1 = nullptr;
    QPixmap piclist_[2];
};

}  // namespace kalvane
