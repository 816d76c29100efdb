// dovan_imagegen [--sheet FILE] OUTDIR [PATH...]
//
// Draws the images of the program's resource tree into OUTDIR, each under its
// resource path (e.g. OUTDIR/btn/Image/key1.png). With PATHs, the set asked
// for must be exactly the set this tool draws, so the build's list and the
// drawings cannot drift apart silently. --sheet also writes a contact sheet of them all.

#include "ContactSheet.h"
#include "ImageCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct Options {
    QString outDir;
    QString sheet;
    QStringList paths;
};

bool parse(const QStringList &args, Options &o)
{
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size())
            o.sheet = args[++i];
        else if (o.outDir.isEmpty())
            o.outDir = args[i];
        else
            o.paths << args[i];
    }
    return !o.outDir.isEmpty();
}

bool sameSetAsCatalog(const QStringList &paths)
{
    QSet<QString> known;
    bool ok = true;
    for (const ImageEntry &entry : ImageCatalog::all()) {
        if (known.contains(entry.path)) {
            std::fprintf(stderr, "dovan_imagegen: %s is drawn twice\n", qPrintable(entry.path));
            ok = false;
        }
        known.insert(entry.path);
    }
    for (const QString &path : paths) {
        if (!known.remove(path)) {
            std::fprintf(stderr, "dovan_imagegen: no drawing for %s\n", qPrintable(path));
            ok = false;
        }
    }
    for (const QString &path : std::as_const(known)) {
        std::fprintf(stderr, "dovan_imagegen: %s is drawn but not asked for\n", qPrintable(path));
        ok = false;
    }
    return ok;
}

bool writeImage(const QString &file, const QImage &image)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !image.save(file, "PNG")) {
        std::fprintf(stderr, "dovan_imagegen: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Text needs a font database, hence a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: dovan_imagegen [--sheet FILE] OUTDIR [PATH...]\n");
        return 2;
    }
    if (!o.paths.isEmpty() && !sameSetAsCatalog(o.paths))
        return 2;
    std::vector<std::pair<QString, QImage>> drawn;
    for (const ImageEntry &entry : ImageCatalog::all()) {
        drawn.emplace_back(entry.path, ImageCatalog::render(entry));
        if (!writeImage(o.outDir + QLatin1Char('/') + entry.path, drawn.back().second))
            return 1;
    }
    if (!o.sheet.isEmpty() && !writeImage(o.sheet, ContactSheet::compose(drawn)))
        return 1;
    return 0;
}
