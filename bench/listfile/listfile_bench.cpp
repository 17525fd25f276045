// Times the rewrite of list.txt in full (what the writer thread does after every change of the list) and
// its read at start-up.
#include "app/atomicfile.h"
#include "app/keptlist.h"
#include "text/linebreaks.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ornivex::app;

namespace {

// The editor's text: lines of typical download addresses, separated by "\n".
QString EditorText(qsizetype lines) {
    QString text;
    text.reserve(lines * 64);
    for (qsizetype i = 0; i < lines; ++i)
        text += QStringLiteral("https://files.example.com/downloads/2024/archive-%1.zip\n")
                    .arg(i, 7, 10, QChar(u'0'));
    return text;
}

struct Folder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/ornivex-bench-XXXXXX")};
    QString list() const { return dir.filePath(QStringLiteral("list.txt")); }
};

// The kept list in a given encoding: restored from a file that carries its mark.
KeptList ListIn(const Folder& folder, ListEncoding encoding) {
    const QByteArray marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    ReplaceFile(folder.list(), marks[int(encoding)], SyncToDisk::No);
    KeptList list(folder.list());
    list.Restore();
    return list;
}

// The editor's whole text into the kept copy, as the main window hands it over.
void Keep(KeptList& list, const QString& text) {
    list.Replace(0, list.blockCount(), ornivex::text::SplitLines(text));
}

// The kept copy holds every line's bytes; a rewrite joins them with CR LF and replaces the file, as the
// writer thread does.
void Write(benchmark::State& state, ListEncoding encoding) {
    Folder folder;
    KeptList list = ListIn(folder, encoding);
    const QString text = EditorText(state.range(0));
    Keep(list, text);
    QByteArray bytes;
    for (auto _ : state) {
        list.TakeContents().build(bytes);
        ReplaceFile(folder.list(), bytes, SyncToDisk::No);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void WriteAnsi(benchmark::State& state) {
    Write(state, ListEncoding::Ansi);
}
void WriteUtf8(benchmark::State& state) {
    Write(state, ListEncoding::Utf8);
}
void WriteUtf16LE(benchmark::State& state) {
    Write(state, ListEncoding::Utf16LE);
}
void WriteUtf16BE(benchmark::State& state) {
    Write(state, ListEncoding::Utf16BE);
}

void Restore(benchmark::State& state) {
    Folder folder;
    KeptList written(folder.list());
    Keep(written, EditorText(state.range(0)));
    QByteArray bytes;
    written.TakeContents().build(bytes);
    ReplaceFile(folder.list(), bytes, SyncToDisk::No);
    for (auto _ : state) {
        KeptList list(folder.list());
        benchmark::DoNotOptimize(list.Restore());
    }
}

// What a flush to disk on every rewrite would add (not done; see ListFileWriter).
void ReplaceSynced(benchmark::State& state, SyncToDisk sync) {
    Folder folder;
    const QByteArray bytes = EditorText(state.range(0)).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    for (auto _ : state)
        ReplaceFile(folder.list(), bytes, sync);
}

void ReplaceWithoutFlush(benchmark::State& state) {
    ReplaceSynced(state, SyncToDisk::No);
}
void ReplaceWithFlush(benchmark::State& state) {
    ReplaceSynced(state, SyncToDisk::Yes);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(100'000)->Arg(1'000'000);
    b->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
}
void Typical(benchmark::internal::Benchmark* b) {
    b->Arg(100'000)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(WriteAnsi)->Apply(Sizes);
BENCHMARK(Restore)->Apply(Sizes);
BENCHMARK(WriteUtf8)->Apply(Typical);
BENCHMARK(WriteUtf16LE)->Apply(Typical);
BENCHMARK(WriteUtf16BE)->Apply(Typical);
BENCHMARK(ReplaceWithoutFlush)->Apply(Typical);
BENCHMARK(ReplaceWithFlush)->Apply(Typical);

BENCHMARK_MAIN();
