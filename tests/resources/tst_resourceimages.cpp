// The images the windows name against the images the generator put into the
// resource tree. A name that is not in the tree leaves its widget without a
// look, and Qt at most prints a line on the terminal when a window is built,
// so the forms and the window code are read here as text and every name
// checked.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Forms and the code of the windows, where style sheets are written.
QStringList windowSources()
{
    QStringList files;
    for (const char *dir : {"forms", "shell", "pages", "curves"}) {
        QDirIterator it(QStringLiteral(DOVAN_SOURCE_DIR "/") + QLatin1String(dir),
                        {QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

QStringList namedImages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Image names hold brackets and blanks ("key(ch1 bypassed).png"), so a
    // name runs from ":/" to the first ".png".
    static const QRegularExpression name(QStringLiteral(R"(:/[A-Za-z0-9_./() -]*?\.png)"));
    QStringList names;
    for (auto it = name.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
        names << it.next().captured();
    names.removeDuplicates();
    return names;
}

}  // namespace

class TestResourceImages : public QObject
{
    Q_OBJECT

private slots:
    void namedImageIsInTree_data();
    void namedImageIsInTree();
    void treeImageLoads_data();
    void treeImageLoads();
};

void TestResourceImages::namedImageIsInTree_data()
{
    QTest::addColumn<QString>("image");
    const QString root = QStringLiteral(DOVAN_SOURCE_DIR "/");
    for (const QString &file : windowSources()) {
        for (const QString &image : namedImages(file))
            QTest::addRow("%s %s", qPrintable(QString(file).remove(root)), qPrintable(image)) << image;
    }
}

void TestResourceImages::namedImageIsInTree()
{
    QFETCH(QString, image);
    QVERIFY2(QFile::exists(image), qPrintable(image + QStringLiteral(" is not in the resource tree")));
}

void TestResourceImages::treeImageLoads_data()
{
    QTest::addColumn<QString>("image");
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList images;
    while (it.hasNext()) {
        const QString image = it.next();
        // Qt keeps resources of its own in the same tree.
        if (!image.startsWith(QLatin1String(":/qt-project.org/")))
            images << image;
    }
    images.sort();
    for (const QString &image : images)
        QTest::addRow("%s", qPrintable(image)) << image;
}

// Each image decodes and shows something: no image of the tree is blank.
void TestResourceImages::treeImageLoads()
{
    QFETCH(QString, image);
    const QImage loaded(image);
    QVERIFY2(!loaded.isNull(), qPrintable(image + QStringLiteral(" does not decode")));
    const QImage argb = loaded.convertToFormat(QImage::Format_ARGB32);
    bool drawn = false;
    for (int y = 0; y < argb.height() && !drawn; ++y) {
        for (int x = 0; x < argb.width() && !drawn; ++x)
            drawn = qAlpha(argb.pixel(x, y)) > 0;
    }
    QVERIFY2(drawn, qPrintable(image + QStringLiteral(" is blank")));
}

QTEST_MAIN(TestResourceImages)
#include "tst_resourceimages.moc"
