// Hostile nearby and sightings answers at the body cap of a plain request: they are read to
// the end, and the heap the reading takes stays bounded, measured by a counting allocator
// that this program puts in front of the C library's (not under the sanitizers, which bring
// their own allocator: there only what is kept is checked).
#include "data/NearbySpecies.h"
#include "data/SightingsRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <atomic>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUILL_NO_HEAP_COUNT
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_NO_HEAP_COUNT
#endif
#endif

namespace {

constexpr qsizetype kBodyCap = 64 << 20;

std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

[[maybe_unused]] void count(void* p, long long sign) {
    if (!p)
        return;
    const long long now = heapInUse += sign * (long long)malloc_usable_size(p);
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

// The heap in use at the start of a measure, and how far above it the peak went since.
struct HeapMeasure {
    long long start = heapInUse.load();
    HeapMeasure() { heapPeak = start; }
    long long peakAbove() const { return heapPeak.load() - start; }
    long long nowAbove() const { return heapInUse.load() - start; }
};

bool heapIsCounted() {
#ifdef QUILL_NO_HEAP_COUNT
    return false;
#else
    return true;
#endif
}

double mb(long long bytes) {
    return double(bytes) / (1 << 20);
}

// A list of records as long as fits in size bytes.
QByteArray fill(qsizetype size, const QByteArray& head, const std::function<QByteArray(int)>& record,
                const QByteArray& tail) {
    QByteArray body = head;
    body.reserve(size);
    for (int i = 0;; ++i) {
        const QByteArray r = (i ? "," : "") + record(i);
        if (body.size() + r.size() + tail.size() > size)
            break;
        body += r;
    }
    return body + tail;
}

QByteArray yearAbundance(int n) {
    QByteArray a = "[";
    for (int q = 0; q < 48; ++q)
        a += QByteArray::number((n + q) % 11) + (q < 47 ? "," : "]");
    return a;
}

} // namespace

#ifndef QUILL_NO_HEAP_COUNT
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    count(p, 1);
    return p;
}
void free(void* p) {
    count(p, -1);
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    count(p, 1);
    return p;
}
void* realloc(void* old, size_t n) {
    const long long before = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0) {
        heapInUse -= before;
        count(p, 1);
    }
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    count(p, 1);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    *out = memalign(alignment, n);
    return *out ? 0 : ENOMEM;
}
void* valloc(size_t n) {
    return memalign(4096, n);
}
void* pvalloc(size_t n) {
    return memalign(4096, (n + 4095) & ~size_t(4095));
}
}
#endif

class TestAnswerMemory : public QObject {
    Q_OBJECT
private slots:
    void nearbyAnswerOfShortRecordsKeepsTheDistinctTaxa();
    void nearbyListBehindAHugeMember();
    void sightingsAnswerPaddedToTheCap();
    void sightingsReadingAddsLittleToItsList();
};

void TestAnswerMemory::nearbyAnswerOfShortRecordsKeepsTheDistinctTaxa() {
    // The shape of a real 56 MB answer: millions of records over a few hundred species.
    QByteArray last;
    for (int id = 0; id < 300; ++id)
        last +=
            R"(,{"taxon_id":)" + QByteArray::number(id) + R"(,"year_abundance":)" + yearAbundance(id) + "}";
    const QByteArray body = fill(
        kBodyCap, R"({"nearby": [)",
        [](int i) {
            const QByteArray id = QByteArray::number(i % 300);
            return i % 1000 == 0 ? R"({"taxon_id":)" + id + R"(,"year_abundance":[1,2]})"
                                 : R"({"taxon_id":)" + id + "}";
        },
        last + "]}");
    HeapMeasure heap;
    std::optional<NearbyRecords> records = NearbySpecies::readAnswer(body, {"taxon_id", "year_abundance"});
    QVERIFY(records);
    QCOMPARE(records->ids.size(), 300);
    QCOMPARE(records->byTaxon.size(), 300);
    QCOMPARE(records->ids.first(), QString("0"));
    QCOMPARE(records->ids.last(), QString("299"));
    // The last record of each id brings the abundance that stays.
    QCOMPARE(records->byTaxon.value("0"), QJsonDocument::fromJson(yearAbundance(0)).array());
    QCOMPARE(records->byTaxon.value("299"), QJsonDocument::fromJson(yearAbundance(299)).array());
    if (!heapIsCounted())
        QSKIP("the heap is not counted under the sanitizers");
    qInfo("answer %.1f MB: reading peaked %.1f MB above the start, keeps %.2f MB", mb(body.size()),
          mb(heap.peakAbove()), mb(heap.nowAbove()));
    QVERIFY(heap.peakAbove() < 2 * body.size()); // with the body: at most 3 times its size
    QVERIFY(heap.peakAbove() < 48 << 20);        // a few pieces, whatever the size of the answer
    QVERIFY(heap.nowAbove() < 1 << 20);
}

void TestAnswerMemory::nearbyListBehindAHugeMember() {
    // A member of the top object that is no list of ours, nested and near the cap.
    const QByteArray body = fill(
        kBodyCap, R"({"padding": [)",
        [](int i) { return i % 50 ? QByteArray("0") : QByteArray("[{\"a\":[1,[2]]}]"); },
        R"(], "nearby": [{"taxon_id": 7}, {"taxon_id": 7}, {"taxon_id": 8}]})");
    HeapMeasure heap;
    const std::optional<NearbyRecords> records =
        NearbySpecies::readAnswer(body, {"taxon_id", "year_abundance"});
    QVERIFY(records);
    QCOMPARE(records->ids, QStringList({"7", "8"}));
    if (!heapIsCounted())
        QSKIP("the heap is not counted under the sanitizers");
    qInfo("answer %.1f MB: reading peaked %.1f MB above the start", mb(body.size()), mb(heap.peakAbove()));
    QVERIFY(heap.peakAbove() < 48 << 20);
}

void TestAnswerMemory::sightingsAnswerPaddedToTheCap() {
    // Few records, the rest blanks: nothing of the padding is kept, none of it parsed at once.
    QByteArray body = "[";
    for (int i = 0; i < 1000; ++i)
        body += (i ? "," : "") + QByteArray(60000, ' ') +
                R"({"name": "Sighting", "datetime": "2026-06-01 10:00:00", "lat": 45.5, "lng": -122.6})";
    body += "]";
    QVERIFY(body.size() <= kBodyCap);
    HeapMeasure heap;
    const std::optional<QList<Sighting>> list = SightingsRequests::readAnswer(body);
    QVERIFY(list);
    QCOMPARE(list->size(), 1000);
    QCOMPARE(list->last().longitude, -122.6);
    if (!heapIsCounted())
        QSKIP("the heap is not counted under the sanitizers");
    qInfo("answer %.1f MB: reading peaked %.1f MB above the start, keeps %.2f MB", mb(body.size()),
          mb(heap.peakAbove()), mb(heap.nowAbove()));
    QVERIFY(heap.peakAbove() < 48 << 20);
    QVERIFY(heap.nowAbove() < 4 << 20);
}

void TestAnswerMemory::sightingsReadingAddsLittleToItsList() {
    // Every record is handed over: what the reading takes beyond the list is a few pieces.
    const QByteArray body = fill(
        16 << 20, "[",
        [](int i) {
            return R"({"name": "Sighting )" + QByteArray::number(i) +
                   R"(", "datetime": "2026-06-01 10:00:00", "type": "observation", "lat": 45.5, "lng": -122.6})";
        },
        "]");
    HeapMeasure heap;
    std::optional<QList<Sighting>> list = SightingsRequests::readAnswer(body);
    QVERIFY(list);
    QVERIFY(list->size() > 100000);
    const long long kept = heap.nowAbove();
    if (!heapIsCounted())
        QSKIP("the heap is not counted under the sanitizers");
    qInfo("answer %.1f MB, %lld records: reading peaked %.1f MB above the start, the list holds %.1f MB",
          mb(body.size()), qlonglong(list->size()), mb(heap.peakAbove()), mb(kept));
    QVERIFY(heap.peakAbove() - kept < 48 << 20);
}

QTEST_GUILESS_MAIN(TestAnswerMemory)
#include "test_answer_memory.moc"
