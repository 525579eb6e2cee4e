// The pictures and help pages are compiled into the program; these checks catch a missing or
// broken file, a toolbar picture that draws nothing or duplicates another, and a help link that
// leads nowhere.
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>
#include <QTextDocument>

// The resources live in a static library, so they must be registered by name from outside any
// namespace.
static void register_resources() {
    // Has to run before the first path starting with ":/" is opened. Without it the linker may
    // leave the resources out, and their files would appear to be missing.
    Q_INIT_RESOURCE(kalvane);
}

namespace kalvane {
namespace {

// Toolbar buttons 1 to 16, in order, with the picture each one shows.
const QList<QPair<QString, QString>> kToolbarPictures = {
    {"New", "new"},       {"Open", "open"},           {"Save", "save"},     {"Print", "print"},
    {"Find", "find"},     {"Replace", "replace"},     {"Undo", "undo"},     {"Redo", "redo"},
    {"Cut", "cut"},       {"Copy", "copy"},           {"Paste", "paste"},   {"Bold", "bold"},
    {"Italic", "italic"}, {"Underline", "underline"}, {"Center", "center"}, {"Preview", "preview"},
};

// Written out by hand and with gaps in the numbering, so a page that drops out of the resources
// fails its row and does not just vanish from the tests. A new topic has to be added here to get
// its own checks.
const QList<int> kHelpTopics = {108, 109, 110, 112, 117, 118, 119, 120, 121, 122, 123, 124, 143};

QString icon_path(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

// A file that cannot be opened and an empty one both give empty text, and the callers treat either
// as a missing page.
QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QImage render(const QString& path, int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it makes the alpha count in coverage and the
    // comparison of whole pictures depend on the drawing alone.
    img.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter p(&img);
    renderer.render(&p);
    return img;
}

// Share of the picture's pixels that are at least partly painted.
double coverage(const QImage& img) {
    int painted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                ++painted;
    // The cast comes before the division, which would otherwise be done in integers and give 0 for
    // a partly painted picture. At 16 px, 64 painted pixels give 64 / 256 = 0.25.
    return double(painted) / (img.width() * img.height());
}

// Returns the first group of each match in page order, ignoring case and keeping duplicates.
QStringList captures(const QString& html, const QString& pattern) {
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Attribute values of real tags only: markup shown as text in a page is written with &lt; and
// so never matches.
QStringList links_of(const QString& html) {
    // The [^>]* part lets other attributes stand before href but keeps the match inside one tag.
    // Only values in double quotes are found.
    return captures(html, "<a\\b[^>]*\\bhref\\s*=\\s*\"([^\"]*)\"");
}
QStringList anchors_of(const QString& html) {
    // Only the name attribute of an a tag counts as an anchor; a link to an element's id would be
    // reported as missing.
    return captures(html, "<a\\b[^>]*\\bname\\s*=\\s*\"([^\"]*)\"");
}
QStringList images_of(const QString& html) {
    return captures(html, "<img\\b[^>]*\\bsrc\\s*=\\s*\"([^\"]*)\"");
}

// Lists what the resources really hold, including pages absent from kHelpTopics. Paths are cut to
// the bare file name, such as topic108.html, the form used in links.
QStringList help_pages() {
    QStringList pages;
    QDirIterator it(":/help", {"*.html"}, QDir::Files);
    while (it.hasNext())
        pages << it.next().section('/', -1);
    pages.sort();
    return pages;
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before the other test functions.
    void initTestCase() { register_resources(); }

    void toolbar_picture_data() {
        QTest::addColumn<QString>("name");
        for (int i = 0; i < kToolbarPictures.size(); ++i)
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(i + 1).arg(kToolbarPictures[i].first)))
                << kToolbarPictures[i].second;
        // The program's own picture shares the drawing checks but is not in the toolbar list, so
        // it is not compared with the others for likeness.
        QTest::newRow("application") << QStringLiteral("kalvane");
    }

    void toolbar_picture() {
        QFETCH(QString, name);
        const QString path = icon_path(name);
        QVERIFY2(QFile::exists(path), qPrintable(path));

        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        // Toolbar pictures must share one size and coordinate area; the application picture is
        // free to use another.
        if (name != "kalvane") {
            QCOMPARE(renderer.defaultSize(), QSize(24, 24));
            QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        }

        // A picture must draw something at toolbar size and must not be a solid block.
        for (int size : {16, 24}) {
            // At 16 px the limits allow 13 to 243 of the 256 pixels to be painted. Both sizes are
            // tried, since scaling changes how thin lines cover the pixels.
            const double c = coverage(render(path, size));
            QVERIFY2(c > 0.05 && c < 0.95,
                     qPrintable(QStringLiteral("%1 px: %2").arg(size).arg(c)));
        }

        const QIcon icon(path);
        QVERIFY(!icon.isNull());
        for (int size : {16, 24}) {
            const QPixmap pm = icon.pixmap(QSize(size, size));
            QVERIFY(!pm.isNull());
            // QIcon may return a smaller pixmap than requested, so being non-null is not enough.
            QCOMPARE(pm.size(), QSize(size, size));
        }
    }

    void toolbar_pictures_are_distinct() {
        QList<QImage> images;
        for (const auto& [button, name] : kToolbarPictures)
            images << render(icon_path(name), 24);
        // Compares each pair once by pixel content. Starting j at i + 1 keeps a picture from being
        // compared with itself.
        for (int i = 0; i < images.size(); ++i)
            for (int j = i + 1; j < images.size(); ++j)
                QVERIFY2(images[i] != images[j],
                         qPrintable(kToolbarPictures[i].first + " and " +
                                    kToolbarPictures[j].first + " look the same"));
    }

    void help_page_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("contents") << QStringLiteral("contents.html");
        for (int topic : kHelpTopics)
            QTest::newRow(qPrintable(QString::number(topic)))
                << QStringLiteral("topic%1.html").arg(topic);
    }

    void help_page() {
        QFETCH(QString, file);
        const QString html = read_text(":/help/" + file);
        QVERIFY2(!html.isEmpty(), qPrintable(file));

        // The \S asks for at least one visible character, so a title made of spaces does not
        // match.
        QRegularExpression title("<title>([^<]*\\S[^<]*)</title>",
                                 QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(title.match(html).hasMatch(), "page has no title");

        QTextDocument doc;
        doc.setHtml(html);
        // Counts the text a reader would see: markup is gone and runs of white space are collapsed
        // before the length is taken.
        QVERIFY(doc.toPlainText().simplified().size() > 200);
    }

    void contents_lists_every_topic() {
        const QStringList links = links_of(read_text(":/help/contents.html"));
        for (int topic : kHelpTopics) {
            const QString page = QStringLiteral("topic%1.html").arg(topic);
            // The whole link must equal the page name, so a link to an anchor within the topic
            // does not count.
            QVERIFY2(links.contains(page), qPrintable(page));
        }
    }

    void help_links_resolve() {
        // Faults are collected and reported together, so one run names all broken links and
        // pictures.
        QStringList faults;
        for (const QString& page : help_pages()) {
            const QString html = read_text(":/help/" + page);
            for (const QString& link : links_of(html)) {
                // A colon marks a link with a scheme, such as "https:" or "mailto:". It is skipped
                // after being noted, or it would also be looked up as a page.
                if (link.contains(':')) {
                    faults << page + ": leaves the help: " + link;
                    continue;
                }
                // A link such as "#top" has nothing before the "#" and points into its own page,
                // while "topic108.html#top" gives the page topic108.html and the fragment "top".
                const QString target =
                    link.section('#', 0, 0).isEmpty() ? page : link.section('#', 0, 0);
                const QString fragment = link.section('#', 1);
                const QString target_html = read_text(":/help/" + target);
                if (target_html.isEmpty())
                    faults << page + ": missing page " + link;
                else if (!fragment.isEmpty() && !anchors_of(target_html).contains(fragment))
                    faults << page + ": missing anchor " + link;
            }
            for (const QString& src : images_of(html)) {
                // Only "qrc" is cut off and the colon stays, so "qrc:/icons/new.svg" becomes the
                // resource path ":/icons/new.svg".
                const QString path =
                    src.startsWith("qrc:") ? src.mid(3) : QStringLiteral(":/help/") + src;
                if (!QFile::exists(path))
                    faults << page + ": missing picture " + src;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Follows links outward from the contents page, one page at a time, and then requires each
    // page in the resources to have been met.
    void every_help_page_is_reachable_from_contents() {
        QSet<QString> seen{"contents.html"};
        QStringList queue{"contents.html"};
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            for (const QString& link : links_of(read_text(":/help/" + page))) {
                const QString target = link.section('#', 0, 0);
                if (!target.isEmpty() && !seen.contains(target)) {
                    // Marked when queued and not when read, so pages that link to each other enter
                    // the queue once and the loop ends.
                    seen.insert(target);
                    queue << target;
                }
            }
        }
        for (const QString& page : help_pages())
            QVERIFY2(seen.contains(page), qPrintable(page));
    }
};

}  // namespace kalvane

// Icons and pixmaps need a GUI application object, which this macro creates.
QTEST_MAIN(kalvane::TestResources)
#include "test_resources.moc"
