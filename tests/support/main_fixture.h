#pragma once
// A real frame over the scripted desktop, the real file system and an in-memory store.

#include <QTemporaryDir>
#include <memory>

#include "fake_desktop.h"
#include "memory_store.h"
#include "platform/file_system.h"

class QAction;

namespace kalvane {

class Main;
class Child;

class MainFixture {
  public:
    MainFixture();
    ~MainFixture();

    // Builds the frame and runs start-up with these command-line names, then shows and
    // activates it as the program does.
    Main& start(const QStringList& args = {});
    Main& main() { return *main_; }
    // Closes the frame; true when it really closed.
    bool shut_down();

    QString path(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    QAction* action(const QString& name) const;
    void trigger(const QString& name) const;
    Child* current() const;
    QString caption() const;

    FakeDesktop desktop;
    LocalFileSystem fs;
    MemoryStore store;
    QTemporaryDir dir;

  private:
    std::unique_ptr<Main> main_;
};

}  // namespace kalvane
