#pragma once
// The preferences: read once at start-up and written, in table order, at shut-down and after
// each command that changes one.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "platform/desktop.h"
#include "tags/custom_commands.h"

namespace kalvane {

class SettingsStore;

struct Preferences {
    int mditop = 250;
    int mdileft = 250;
    int mdiwidth = 9000;
    int mdiheight = 5800;
    bool newdoc_at_startup = true;
    std::uint32_t bgr_bc = 16777215;
    std::uint32_t bgr_tc = 0;
    std::uint32_t bgr_lc = 16711680;
    std::uint32_t bgr_al = 255;
    std::uint32_t bgr_vl = 8388736;
    int TableRows = 4;
    int TableCols = 4;
    QString defgrfdir;
    QString deflnkdir;
    QString defsnddir;
    QString deffildir;
    QString defhtmdir;
    int filteridx = 1;
    bool undo_ok = true;
    int browseridx = 0;
    FontChoice def_font;
    QString initdir = QStringLiteral("\\");
    std::array<QString, 6> browsers;
    std::array<QString, 9> recent_files;
    UserTabs usertabs;

    // Kept after the user commands.
    bool syntaxcolor = true;
};

// Reads keys 1 to 4 (the frame's geometry) only.
void read_frame_geometry(SettingsStore& store, Preferences& p);
// Reads keys 5 to 27 in table order.
void read_general(SettingsStore& store, Preferences& p);
void read_browsers(SettingsStore& store, Preferences& p);
void read_recent(SettingsStore& store, Preferences& p);
void read_usertabs(SettingsStore& store, Preferences& p);
// Reads the keys that follow the user commands, from "syntaxcolor" on.
void read_after_usertabs(SettingsStore& store, Preferences& p);
// Writes every key in table order.
void write_preferences(SettingsStore& store, const Preferences& p);

// The stored texts of every key except the frame's geometry (keys 1 to 4), in table order.
QStringList preference_texts(const Preferences& p);
// Writes every key in table order, the geometry keys with the values the store holds, so that
// the geometry changes only at shut-down.
void write_preferences_keeping_geometry(SettingsStore& store, const Preferences& p);

// Flags are stored as "True"/"False"; these read anything else as the fallback.
QString flag_text(bool on);

}  // namespace kalvane
