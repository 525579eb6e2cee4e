/*
 * Pins down the text format of the custom command table and the behaviour of saving and loading it
 * through file dialogs. The format tests hand bytes and tables straight to export_usertabs and
 * import_usertabs. The dialog tests queue their answers in a FakeTagHost, call export_defs or
 * read_defs, then check the result, the table and the messages, and end with verify_all_used.
 * Imports go into a prefilled table, so a record that was wrongly touched or wrongly skipped shows
 * up.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QtTest>

#include "fake_tag_host.h"
#include "tags/custom_commands.h"
#include "tags/template.h"

using namespace kalvane;

namespace {

// An import skips the first line whatever it says, which is why many inputs below start with just
// "H".
const QByteArray kHeading = "Caption\tCommand\tToolTip\r\n";
// The two tabs matter: on import they clear the record, while a line with nothing on it keeps the
// old one. An export with bare lines would leave stale commands behind in the table it is read
// into.
const QByteArray kEmptyLine = "\t\t\r\n";

// Every record filled, so that a test sees which ones an import touched.
UserTabs prefilled() {
    UserTabs t;
    // A UserTab is filled in the order caption, tooltip, command, so record 0 holds c0, t0 and m0.
    // fields() turns that into file order: c0, m0, t0.
    for (int i = 0; i < kUserTabCount; ++i)
        t[i] = {QStringLiteral("c%1").arg(i), QStringLiteral("t%1").arg(i),
                QStringLiteral("m%1").arg(i)};
    return t;
}

// Lists the command before the tooltip, as the columns of the file do and unlike the order in
// which a UserTab is filled. Expected lists in the tests follow this order.
QStringList fields(const UserTab& t) {
    return {t.caption, t.command, t.tooltip};
}

// Takes the length explicitly, because a QByteArray made from a plain literal stops at the first
// NUL.
QByteArray bytes(const char* s, int n) {
    return QByteArray(s, n);
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first, to
// get the rows for the test of the same name. Each test builds its own table or host, so none
// depends on an earlier one.
class TestCustomCommands : public QObject {
    Q_OBJECT
  private slots:
    void export_empty_table();
    void export_records_data();
    void export_records();
    void export_falls_back_to_utf8_data();
    void export_falls_back_to_utf8();
    void import_lines_data();
    void import_lines();
    void import_ignores_lines_after_the_33rd();
    void import_cuts_long_fields();
    void import_survives_garbage();
    void round_trip();
    void windows1252_both_ways();

    void export_defs_writes_chosen_file();
    void export_defs_cancelled();
    void export_defs_unwritable();
    void read_defs_reads_chosen_file();
    void read_defs_leaves_table_data();
    void read_defs_leaves_table();
    void read_defs_refuses_files_without_commands_data();
    void read_defs_refuses_files_without_commands();
    void read_defs_on_real_files_data();
    void read_defs_on_real_files();
};

namespace {

// A host whose files are the real ones.
class LocalTagHost : public FakeTagHost {
  public:
    // Code that asks the host for its file system gets the disk. Files put into the inherited fs
    // member are not seen through this call.
    FileSystem& file_system() override { return local; }
    LocalFileSystem local;
};

}  // namespace

void TestCustomCommands::export_empty_table() {
    QByteArray expected = kHeading;
    // A record is known only by the position of its line, so empty ones are written as well;
    // leaving one out would shift all that follow.
    for (int i = 0; i < kUserTabCount; ++i)
        expected += kEmptyLine;
    QCOMPARE(export_usertabs(UserTabs{}), expected);
}

void TestCustomCommands::export_records_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("file order is caption, command, tooltip")
        << 0 << "Bold"
        << "<B>|</B>"
        << "Bold Text" << QByteArray("Bold\t<B>|</B>\tBold Text\r\n");
    // Index 31 is the last record, so its line is the last one in the file.
    QTest::newRow("last record") << 31 << "Z"
                                 << "!NewTable"
                                 << "" << QByteArray("Z\t!NewTable\t\r\n");
    // A record without a caption still keeps its command and tooltip in the file; round_trip
    // checks that they come back.
    QTest::newRow("undefined record is still written") << 4 << ""
                                                       << "<P>"
                                                       << "tip" << QByteArray("\t<P>\ttip\r\n");
    QTest::newRow("quotes and grave accents as they are")
        << 7 << "Lnk"
        << "<A href=\"\">|</A>`"
        << "x" << QByteArray("Lnk\t<A href=\"\">|</A>`\tx\r\n");
    // All these characters exist in Windows-1252, so the file stays at one byte each: U+20AC
    // becomes 0x80 and U+2014 becomes 0x97.
    QTest::newRow("western letters in 8 bits")
        << 2 << QString::fromUtf8("Caf\u00e9") << QString::fromUtf8("\u20ac|")
        << QString::fromUtf8("\u201cq\u201d \u2014")
        << QByteArray("Caf\xE9\t\x80|\t\x93q\x94 \x97\r\n");
}

void TestCustomCommands::export_records() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, command);
    QFETCH(QString, tooltip);
    QFETCH(QByteArray, line);
    UserTabs t;
    t[index] = {caption, tooltip, command};
    QByteArray expected = kHeading;
    // The whole file is compared, so a line written to the wrong place fails the test even if its
    // text is right.
    for (int i = 0; i < kUserTabCount; ++i)
        expected += i == index ? line : kEmptyLine;
    QCOMPARE(export_usertabs(t), expected);
}

void TestCustomCommands::export_falls_back_to_utf8_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("line");
    // U+03A9 has no byte in Windows-1252, and one such character switches the whole file to UTF-8:
    // the e acute, which would fit in the single byte E9, is written as C3 A9 too.
    QTest::newRow("character outside the 8-bit set")
        << QString::fromUtf8("Caf\u00e9") << QString::fromUtf8("\u03a9")
        << QByteArray("Caf\xC3\xA9\t\xCE\xA9\t\r\n");
    // Both characters fit in 8 bits, but as the bytes C3 A9 they would be read back as one e
    // acute. The export therefore has to choose UTF-8 here, giving C3 83 C2 A9.
    QTest::newRow("8-bit bytes that look like UTF-8")
        << QString::fromUtf8("\u00c3\u00a9") << QString() << QByteArray("\xC3\x83\xC2\xA9\t\t\r\n");
}

void TestCustomCommands::export_falls_back_to_utf8() {
    QFETCH(QString, caption);
    QFETCH(QString, command);
    QFETCH(QByteArray, line);
    UserTabs t;
    t[0] = {caption, QString(), command};
    // The byte order mark stands before the heading and tells the reader that the file is UTF-8.
    QByteArray expected = QByteArray("\xEF\xBB\xBF") + kHeading + line;
    for (int i = 1; i < kUserTabCount; ++i)
        expected += kEmptyLine;
    QCOMPARE(export_usertabs(t), expected);
    // Reads back over a filled table, so equality also proves that the empty lines cleared the
    // records they belong to.
    UserTabs back = prefilled();
    import_usertabs(expected, &back);
    QVERIFY(back == t);
}

// Each row gives a file and the first three records expected after it is read into a prefilled
// table, as caption, command, tooltip. k0 to k2 are records left as they were.
void TestCustomCommands::import_lines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("r0");
    QTest::addColumn<QStringList>("r1");
    QTest::addColumn<QStringList>("r2");

    const QStringList k0{"c0", "m0", "t0"};
    const QStringList k1{"c1", "m1", "t1"};
    const QStringList k2{"c2", "m2", "t2"};
    const QStringList abc{"A", "B", "C"};
    const QStringList def{"D", "E", "F"};

    QTest::newRow("one record, others kept")
        << QByteArray("Caption\tCommand\tToolTip\r\nOne\tTwo\tThree\r\n")
        << QStringList{"One", "Two", "Three"} << k1 << k2;
    QTest::newRow("LF lines") << QByteArray("H\nA\tB\tC\nD\tE\tF\n") << abc << def << k2;
    QTest::newRow("CR lines, no final end")
        << QByteArray("H\rA\tB\tC\rD\tE\tF") << abc << def << k2;
    // Only CR followed by LF counts as one line end. Here LF CR closes the first record and then
    // an empty line, so record 1 is kept and D, E, F land in record 2.
    QTest::newRow("LF then CR is two ends")
        << QByteArray("H\r\nA\tB\tC\n\rD\tE\tF") << abc << k1 << def;
    QTest::newRow("CR then CR LF is two ends") << QByteArray("H\r\r\nA\tB\tC") << k0 << abc << k2;
    QTest::newRow("empty line keeps its record")
        << QByteArray("H\r\n\r\nA\tB\tC\r\n") << k0 << abc << k2;
    // Without a tab only the tooltip is replaced; the caption and command keep their old values.
    QTest::newRow("no tab: whole line is the tooltip")
        << QByteArray("H\r\nwhole line\r\n") << QStringList{"c0", "m0", "whole line"} << k1 << k2;
    // With one tab the text before it becomes the caption, but the tooltip gets the full line
    // including that caption, and the command is kept.
    QTest::newRow("one tab: caption taken, whole line is the tooltip")
        << QByteArray("H\r\nX\tY\r\n") << QStringList{"X", "m0", "X\tY"} << k1 << k2;
    // Only the first two tabs separate fields.
    QTest::newRow("further tab stays in the tooltip")
        << QByteArray("H\r\nA\tB\tC\tD\r\n") << QStringList{"A", "B", "C\tD"} << k1 << k2;
    QTest::newRow("leading tab empties the caption")
        << QByteArray("H\r\n\tB\tC") << QStringList{"", "B", "C"} << k1 << k2;
    QTest::newRow("two tabs empty the record")
        << QByteArray("H\r\n\t\t\r\n\t\t\r\n") << QStringList{"", "", ""} << QStringList{"", "", ""}
        << k2;
    QTest::newRow("heading only") << QByteArray("H\r\n") << k0 << k1 << k2;
    QTest::newRow("heading without line end")
        << QByteArray("Caption\tCommand\tToolTip") << k0 << k1 << k2;
    QTest::newRow("empty file") << QByteArray() << k0 << k1 << k2;
    // Four line ends: CR LF, LF, CR, CR. The first closes an empty heading and the others close
    // empty lines, which change nothing.
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r\r") << k0 << k1 << k2;
    QTest::newRow("8-bit western text")
        << QByteArray("H\r\n\xE9t\xE9\t\x80\t\x93q\x94\r\n")
        << QStringList{QString::fromUtf8("\u00e9t\u00e9"), QString::fromUtf8("\u20ac"),
                       QString::fromUtf8("\u201cq\u201d")}
        << k1 << k2;
    // Windows-1252 has no character for 0x81, so the byte becomes the code point of the same value
    // and can be written back unchanged.
    QTest::newRow("undefined 8-bit byte")
        << QByteArray("H\r\n\x81\tx\ty") << QStringList{QString(QChar(0x81)), "x", "y"} << k1 << k2;
    // Without a mark, bytes that form valid UTF-8 are read as UTF-8 rather than as two western
    // letters each.
    QTest::newRow("valid UTF-8 without mark")
        << QByteArray("H\r\n\xC3\xA9t\xC3\xA9\tx\ty")
        << QStringList{QString::fromUtf8("\u00e9t\u00e9"), "x", "y"} << k1 << k2;
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBFH\r\n\xCE\xA9\tx\ty")
        << QStringList{QString::fromUtf8("\u03a9"), "x", "y"} << k1 << k2;
    // The choice is made for the file as a whole: C3 28 is not valid UTF-8, so the C3 A9 on the
    // next line is read as two 8-bit characters as well, although it would be valid by itself.
    QTest::newRow("broken UTF-8 reads as 8-bit")
        << QByteArray("H\r\n\xC3\x28\tx\ty\r\nok\t\xC3\xA9\t")
        << QStringList{QString::fromUtf8("\u00c3("), "x", "y"}
        << QStringList{"ok", QString::fromUtf8("\u00c3\u00a9"), ""} << k2;
    // The first two bytes are the heading. The NUL after the line end must become a caption of one
    // character and not end the text.
    QTest::newRow("NUL bytes are characters")
        << bytes("\0\x01\r\n\0\t\x01\t\x02", 9)
        << QStringList{QString(QChar(0)), QString(QChar(1)), QString(QChar(2))} << k1 << k2;
}

void TestCustomCommands::import_lines() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, r0);
    QFETCH(QStringList, r1);
    QFETCH(QStringList, r2);
    UserTabs t = prefilled();
    import_usertabs(file, &t);
    QCOMPARE(fields(t[0]), r0);
    QCOMPARE(fields(t[1]), r1);
    QCOMPARE(fields(t[2]), r2);
    // The records past the three given by the row have to stay as prefilled in every case.
    const UserTabs before = prefilled();
    for (int i = 3; i < kUserTabCount; ++i)
        QCOMPARE(fields(t[i]), fields(before[i]));
}

void TestCustomCommands::import_ignores_lines_after_the_33rd() {
    QByteArray file = kHeading;
    // Of the 40 lines after the heading, L0 to L31 have a record; L32 to L39 must be dropped
    // without overwriting the last one.
    for (int i = 0; i < 40; ++i)
        file += QStringLiteral("L%1\tm\tt\r\n").arg(i).toLatin1();
    UserTabs t = prefilled();
    import_usertabs(file, &t);
    QCOMPARE(t[0].caption, QStringLiteral("L0"));
    QCOMPARE(t[31].caption, QStringLiteral("L31"));
    QCOMPARE(fields(t[31]), (QStringList{"L31", "m", "t"}));
}

// Feeds fields far beyond kMaxTemplateLength through each way a field can arise: a caption before
// the first tab, a tooltip after the second, a line without tabs that becomes a tooltip, and a
// command of four-byte characters.
void TestCustomCommands::import_cuts_long_fields() {
    UserTabs t = prefilled();
    const QByteArray long_caption(100000, 'a');
    const QByteArray long_tooltip(5 * 1000 * 1000, 'z');
    QByteArray emoji;
    for (int i = 0; i < 20000; ++i)
        emoji += "\xF0\x9F\x98\x80";
    // In the last line the three mark bytes stand in front of the first tab and so belong to the
    // caption; the long run between the two tabs is the command.
    import_usertabs(QByteArray("H\r\n") + long_caption + "\tcmd\t" + long_tooltip + "\r\n" +
                        long_tooltip + "\r\n\xEF\xBB\xBF\t" + emoji + "\t",
                    &t);
    QCOMPARE(t[0].caption, QString(kMaxTemplateLength, u'a'));
    QCOMPARE(t[0].command, QStringLiteral("cmd"));
    QCOMPARE(t[0].tooltip, QString(kMaxTemplateLength, u'z'));
    QCOMPARE(t[1].tooltip, QString(kMaxTemplateLength, u'z'));
    // Four-byte characters take two units each: the cut never splits one.
    QCOMPARE(t[2].command.size(), kMaxTemplateLength - 1);
    // A cut at exactly kMaxTemplateLength units would end on the first half of a pair, so one unit
    // less is kept. A low surrogate at the end shows that the last pair is whole.
    QVERIFY(t[2].command.back().isLowSurrogate());
    QCOMPARE(t[2].command.left(2), QString::fromUtf8("\xF0\x9F\x98\x80"));
}

// The seed is fixed, so a round that fails can be repeated with the same bytes. The checks hold
// for whatever the reader makes of them: fields within the limit, no line ends inside a field, and
// a table that survives export and import.
void TestCustomCommands::import_survives_garbage() {
    // Random bytes from alphabets rich in the characters the reader looks at.
    QRandomGenerator rng(20240611);
    // The lengths are given because the third alphabet starts with NUL. The second can form the
    // valid pair C3 A9 as well as broken sequences, so both decodings come up.
    const QByteArray alphabets[] = {QByteArray("\r\n\t", 3), QByteArray("\r\n\tab\xC3\xA9\xF0", 8),
                                    QByteArray("\0\xFF\x80\x9F\t\n", 6)};
    for (int round = 0; round < 300; ++round) {
        const QByteArray& alphabet = alphabets[round % 3];
        QByteArray file;
        const int n = rng.bounded(0, 2000);
        for (int i = 0; i < n; ++i)
            file += alphabet.at(rng.bounded(static_cast<int>(alphabet.size())));
        // Alphabets change with every round and repeat after three, the mark comes in every second
        // one, so each alphabet is tried both ways: the first without it in round 0 and with it in
        // round 3.
        if (round % 2)
            file.prepend("\xEF\xBB\xBF");
        UserTabs t = prefilled();
        import_usertabs(file, &t);
        for (const UserTab& rec : t) {
            for (const QString& f : fields(rec)) {
                QVERIFY(f.size() <= kMaxTemplateLength);
                QVERIFY(!f.contains(u'\r'));
                QVERIFY(!f.contains(u'\n'));
            }
        }
        // What was read is stable: exporting and reading again changes nothing.
        UserTabs again = prefilled();
        import_usertabs(export_usertabs(t), &again);
        QVERIFY2(again == t, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void TestCustomCommands::round_trip() {
    UserTabs t;
    t[0] = {QStringLiteral("Bold"), QStringLiteral("Bold Text"), QStringLiteral("<B>|</B>")};
    // A tab is harmless in the tooltip, since it is the last column and takes the rest of the
    // line. In a caption it would be read as a separator.
    t[3] = {QStringLiteral("List"), QStringLiteral("tip\twith tab"),
            QStringLiteral("<Ul>`<Li>|`</Ul>`")};
    t[9] = {QString(), QStringLiteral("orphan tip"), QStringLiteral("!NewTable")};
    t[17] = {QStringLiteral("\u00c9t\u00e9"), QStringLiteral("\u20ac"), QStringLiteral("x")};
    t[31] = {QStringLiteral("Last"), QString(), QStringLiteral("!NewTabDef")};
    for (const bool wide : {false, true}) {
        // The first pass holds only characters of Windows-1252 and goes through the 8-bit form.
        // Record 20 then adds ones that do not fit, which sends the same table through UTF-8.
        if (wide)
            t[20] = {QStringLiteral("\u03a9"), QStringLiteral("\u4e2d"),
                     QStringLiteral("\U0001F600")};
        UserTabs back = prefilled();
        import_usertabs(export_usertabs(t), &back);
        QVERIFY(back == t);
    }
}

// Every byte must decode to exactly one character and encode back to itself, even those for which
// Windows-1252 defines none, such as 0x8D.
void TestCustomCommands::windows1252_both_ways() {
    QString all;
    for (int b = 0; b < 256; ++b)
        all += decode_windows1252(QByteArray(1, static_cast<char>(b)));
    QCOMPARE(all.size(), 256);
    QCOMPARE(all.at(0x80), QChar(0x20AC));
    QCOMPARE(all.at(0x9F), QChar(0x0178));
    QCOMPARE(all.at(0x8D), QChar(0x8D));
    QCOMPARE(all.at(0xE9), QChar(0xE9));
    QByteArray out;
    QVERIFY(encode_windows1252(all, &out));
    QCOMPARE(out.size(), 256);
    for (int b = 0; b < 256; ++b)
        QCOMPARE(static_cast<unsigned char>(out.at(b)), static_cast<unsigned char>(b));
    // U+0080 has to be refused although its value fits in a byte, because 0x80 already stands for
    // U+20AC. U+0100 and U+2000 would turn into 0 if the value were merely cut to 8 bits.
    for (const char16_t u : {u'\u0080', u'\u0100', u'\u03a9', u'\u2000'}) {
        QByteArray none;
        QVERIFY2(!encode_windows1252(QString(QChar(u)), &none), qPrintable(QString::number(u, 16)));
    }
}

void TestCustomCommands::export_defs_writes_chosen_file() {
    FakeTagHost host;
    host.tabs[1] = {QStringLiteral("P"), QStringLiteral("Para"), QStringLiteral("<P>")};
    host.desk.answer_save(QStringLiteral("/tmp/defs.txt"));
    QVERIFY(export_defs(host));
    QCOMPARE(host.desk.save_requests.size(), size_t(1));
    const FileRequest& r = host.desk.save_requests.front();
    QCOMPARE(r.title, QStringLiteral("Save User Definitions"));
    QCOMPARE(r.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files|*.*"));
    QCOMPARE(r.preset_name, QString());
    QCOMPARE(r.start_folder, QString());
    // The file must hold exactly what export_usertabs gives, so the format itself is left to the
    // tests above.
    QCOMPARE(host.fs.files.value(QStringLiteral("/tmp/defs.txt")), export_usertabs(host.tabs));
    QVERIFY(host.desk.messages.empty());
    host.desk.verify_all_used();
}

void TestCustomCommands::export_defs_cancelled() {
    FakeTagHost host;
    host.desk.answer_save(std::nullopt);
    QVERIFY(!export_defs(host));
    QVERIFY(host.fs.files.isEmpty());
    QVERIFY(host.desk.messages.empty());
    host.desk.verify_all_used();
}

void TestCustomCommands::export_defs_unwritable() {
    FakeTagHost host;
    host.tabs = prefilled();
    const UserTabs before = host.tabs;
    // Makes write_file of the in-memory file system return false for this path, so the failure
    // comes after the dialog was accepted.
    host.fs.unwritable.insert(QStringLiteral("/ro/defs.txt"));
    host.desk.answer_save(QStringLiteral("/ro/defs.txt"));
    // The error box takes this answer. Without it the box would count as unexpected and fail the
    // test.
    host.desk.answer_message(kOk);
    QVERIFY(!export_defs(host));
    QCOMPARE(host.desk.messages.size(), size_t(1));
    const Message& m = host.desk.messages.front();
    QCOMPARE(m.text, QStringLiteral("The custom commands could not be written to /ro/defs.txt."));
    QCOMPARE(m.title, QStringLiteral("Kalvane"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.buttons, Buttons::Ok);
    QVERIFY(host.tabs == before);
    QVERIFY(host.fs.files.isEmpty());
    host.desk.verify_all_used();
}

void TestCustomCommands::read_defs_reads_chosen_file() {
    FakeTagHost host;
    host.tabs = prefilled();
    host.fs.files.insert(QStringLiteral("/d/in.txt"), "H\r\nOne\tTwo\tThree\r\n");
    host.desk.answer_open(QStringLiteral("/d/in.txt"));
    QVERIFY(read_defs(host));
    const FileRequest& r = host.desk.open_requests.front();
    QCOMPARE(r.title, QStringLiteral("Load User Definitions"));
    QCOMPARE(r.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files|*.*"));
    QCOMPARE(r.start_folder, QString());
    QCOMPARE(fields(host.tabs[0]), (QStringList{"One", "Two", "Three"}));
    QCOMPARE(fields(host.tabs[1]), fields(prefilled()[1]));
    QVERIFY(host.desk.messages.empty());
    host.desk.verify_all_used();
}

void TestCustomCommands::read_defs_leaves_table_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<qint64>("size");
    // The file exists and is valid in this row, so a cancel that was ignored would show as a
    // changed table.
    QTest::newRow("cancelled") << true << true << qint64(-1);
    QTest::newRow("missing file") << false << false << qint64(-1);
}

void TestCustomCommands::read_defs_leaves_table() {
    QFETCH(bool, cancel);
    QFETCH(bool, exists);
    QFETCH(qint64, size);
    FakeTagHost host;
    host.tabs = prefilled();
    const QString path = QStringLiteral("/d/in.txt");
    if (exists)
        host.fs.files.insert(path, "H\r\nOne\tTwo\tThree\r\n");
    if (size >= 0)
        host.fs.reported_size.insert(path, size);
    host.desk.answer_open(cancel ? std::nullopt : std::optional<QString>(path));
    QVERIFY(!read_defs(host));
    QVERIFY(host.tabs == prefilled());
    // A missing file ends the load without a message, unlike a readable file that has no commands
    // in it.
    QVERIFY(host.desk.messages.empty());
    host.desk.verify_all_used();
}

void TestCustomCommands::read_defs_refuses_files_without_commands_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("taken");
    QByteArray late = "H\r\n";
    for (int i = 0; i < 32; ++i)
        late += "plain line\r\n";
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("heading only") << QByteArray("Caption\tCommand\tToolTip\r\n") << false;
    QTest::newRow("prose") << QByteArray("Dear reader,\nthis is a letter.\n\nBye\n") << false;
    QTest::newRow("tab first on line 34") << late + "a\tb\tc\r\n" << false;
    QByteArray last = late;
    // Taking one plain line off again moves the tabbed line up to 33, the last that counts.
    last.chop(QByteArray("plain line\r\n").size());
    QTest::newRow("tab on line 33") << last + "a\tb\tc\r\n" << true;
    QTest::newRow("tab on line 2, lone line feeds") << QByteArray("H\nOne\tTwo\n") << true;
    QTest::newRow("tab on line 2, lone carriage returns") << QByteArray("H\rOne\tTwo\r") << true;
}

void TestCustomCommands::read_defs_refuses_files_without_commands() {
    QFETCH(QByteArray, file);
    QFETCH(bool, taken);
    // The check on the bytes and the load through the dialog must agree for each row.
    QCOMPARE(holds_custom_commands(file), taken);
    FakeTagHost host;
    host.tabs = prefilled();
    const QString path = QStringLiteral("/d/letter.txt");
    host.fs.files.insert(path, file);
    host.desk.answer_open(path);
    // Queued for refused files only: a message box for a file that is taken would find no answer
    // and fail the test.
    if (!taken)
        host.desk.answer_message(kOk);
    QCOMPARE(read_defs(host), taken);
    if (taken) {
        QVERIFY(host.desk.messages.empty());
    } else {
        QVERIFY(host.tabs == prefilled());
        QCOMPARE(host.desk.messages.size(), size_t(1));
        const Message& m = host.desk.messages.front();
        QCOMPARE(m.text, QStringLiteral("/d/letter.txt holds no custom commands."));
        QCOMPARE(m.title, QStringLiteral("Load User Definitions"));
        QCOMPARE(m.buttons, Buttons::Ok);
    }
    host.desk.verify_all_used();
}

// Special files are refused without being read (a FIFO would block forever, /dev/zero never
// ends); of a file larger than the limit only the beginning is read.
void TestCustomCommands::read_defs_on_real_files_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("endless device") << "/dev/zero" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("larger than the limit") << "large" << true;
}

void TestCustomCommands::read_defs_on_real_files() {
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // For the device the kind is itself the path; the other kinds replace it with a name in the
    // temporary folder.
    QString path = kind;
    if (kind == "fifo") {
        path = dir.filePath("defs.txt");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "folder") {
        path = dir.filePath("defs.txt");
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "large") {
        path = dir.filePath("defs.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("H\r\nOne\tTwo\tThree\r\n");
        // Growing the file fills it with zeros past the limit, while the record at its start stays
        // within the part that is read.
        QVERIFY(f.resize(kMaxDefsFileBytes + 4096));  // sparse: no time spent writing
    }
    LocalTagHost host;
    host.tabs = prefilled();
    host.desk.answer_open(path);
    ::alarm(60);  // a read that blocks ends the test instead of hanging it
    // While this runs an alarm is pending, whose signal by default ends the process.
    QCOMPARE(read_defs(host), taken);
    ::alarm(0);
    if (taken) {
        // The zeros after it form the next line, the tooltip of record 1.
        QCOMPARE(fields(host.tabs[0]), (QStringList{"One", "Two", "Three"}));
        QCOMPARE(fields(host.tabs[2]), fields(prefilled()[2]));
    } else {
        QVERIFY(host.tabs == prefilled());
    }
    // Special files and folders are refused silently. No message answer is queued, so a box would
    // fail the test by itself.
    QVERIFY(host.desk.messages.empty());
    host.desk.verify_all_used();
}

// The hosts contain a QWidget, which needs the QApplication that QTEST_MAIN creates. The moc
// output is included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestCustomCommands)
#include "test_custom_commands.moc"
