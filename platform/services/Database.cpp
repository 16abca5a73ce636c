/*
 * Opens a SQLite file through a named Qt connection and offers two ways to run SQL on it.
 * Statement goes through QSqlQuery and collects its rows as QVariants; Cursor calls the sqlite3
 * functions on the handle Qt opened. The database, its statements and its cursors share one
 * Connection, so close() gives up only the database's share and the file closes with the last
 * holder. Failures come back as false, null or nullopt, with the reason in the optional error
 * string.
 */
#include "platform/services/Database.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <atomic>
#include <sqlite3.h>
#include <vector>

namespace platform {

namespace {

// Returns false whatever happens, so a caller can report and return in one expression; a null
// error just drops the text.
bool fail(QString* error, const QString& what) {
    if (error)
        *error = what;
    return false;
}

} // namespace

// One named Qt connection; removed when the database and its last statement are gone.
struct Database::Connection {
    QString name;
    sqlite3* handle = nullptr; // the Qt driver's own, for cursors
    explicit Connection(QString n) : name(std::move(n)) {}
    ~Connection() {
        {
            // The false keeps Qt from opening the connection if it is not open.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        // The inner scope has ended by now: Qt warns that the connection is still in use if a
        // QSqlDatabase copy is alive when the name is removed.
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
};

struct Database::Statement::Impl {
    std::shared_ptr<Connection> connection; // outlives the query below
    QSqlQuery query;
};

Database::Statement::Statement(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Database::Statement::~Statement() = default;

std::optional<Database::Rows> Database::Statement::run(const QVariantList& values, QString* error) {
    QSqlQuery& q = d_->query;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        fail(error, q.lastError().text());
        return std::nullopt;
    }
    Rows rows;
    if (q.isSelect()) {
        const int columns = q.record().count();
        while (q.next()) {
            Row row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows << std::move(row);
        }
    }
    // Frees the result and its locks but keeps the statement prepared for the next run().
    q.finish();
    return rows;
}

struct Database::Cursor::Impl {
    std::shared_ptr<Connection> connection; // closed only after the statement is finalized
    sqlite3_stmt* statement = nullptr;
    std::vector<QByteArray> texts; // bound texts, alive until the next bind (no zero fill on resize)
    QStringEncoder utf8{QStringEncoder::Utf8};
    // The body runs before the members are destroyed, so the statement is finalized while
    // connection still keeps the handle open. A null statement, left by a failed prepare, is
    // accepted.
    ~Impl() { sqlite3_finalize(statement); }
    // Reads the message first, since later calls on the connection may replace it, then resets the
    // statement so that it can be bound and run again.
    bool failed(QString* error) {
        fail(error, QString::fromUtf8(sqlite3_errmsg(connection->handle)));
        sqlite3_reset(statement);
        return false;
    }
};

Database::Cursor::Cursor(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Database::Cursor::~Cursor() = default;

void Database::Cursor::bind(int index, qint64 value) {
    // SQLite numbers its parameters from 1, this class from 0.
    sqlite3_bind_int64(d_->statement, index + 1, value);
}

void Database::Cursor::bind(int index, QStringView text) {
    // An index outside the statement's parameters is ignored, since there is no buffer for it.
    if (index < 0 || size_t(index) >= d_->texts.size())
        return;
    QByteArray& buffer = d_->texts[size_t(index)];
    // Sized for the worst case, then cut to the bytes written: "aé€" is 3 units, reserves 9 bytes
    // and keeps 1 + 2 + 3 = 6. An empty text leaves a buffer of length 0 whose data() is not null,
    // so '' is bound and not NULL.
    buffer.resize(text.size() * 3); // the most UTF-8 one UTF-16 unit can need
    const char* end = d_->utf8.appendToBuffer(buffer.data(), text);
    buffer.resize(end - buffer.constData());
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so each parameter needs its own
    // buffer that lives on in texts.
    sqlite3_bind_text(d_->statement, index + 1, buffer.data(), int(buffer.size()), SQLITE_STATIC);
}

void Database::Cursor::bindUtf8(int index, QByteArrayView utf8) {
    // A null pointer would bind NULL, not ''.
    sqlite3_bind_text(d_->statement, index + 1, utf8.isNull() ? "" : utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

bool Database::Cursor::exec(QString* error) {
    int rc;
    // Rows, should there be any, are stepped over and dropped.
    while ((rc = sqlite3_step(d_->statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return d_->failed(error);
    // A reset keeps the bound values, so the next run needs only the changed ones bound again.
    sqlite3_reset(d_->statement);
    return true;
}

// For two rows it returns true, true, false. The end resets the statement, so one more call would
// run it again from the first row. As false also means failure, the caller needs error to tell the
// two apart.
bool Database::Cursor::next(QString* error) {
    const int rc = sqlite3_step(d_->statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        return d_->failed(error);
    sqlite3_reset(d_->statement);
    return false;
}

Database::Cursor::Type Database::Cursor::type(int column) const {
    switch (sqlite3_column_type(d_->statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 Database::Cursor::integer(int column) const {
    return sqlite3_column_int64(d_->statement, column);
}

QByteArrayView Database::Cursor::text(int column) const {
    // The text is fetched before its length because the fetch may convert the value, and the
    // length must count the converted bytes. A NULL column gives a null view of length 0.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(d_->statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(d_->statement, column));
}

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

bool Database::open(const QString& path, QString* error) {
    return open(path, false, error);
}

bool Database::openReadOnly(const QString& path, QString* error) {
    return open(path, true, error);
}

bool Database::open(const QString& path, bool readOnly, QString* error) {
    // The old connection is given up first, so a failed open leaves the database closed.
    close();
    static std::atomic<int> next{0};
    // Qt finds connections by name across the process, and an earlier one may live on in a
    // statement, so each open takes a fresh number.
    auto c = std::make_shared<Connection>(QString("quill-db-%1").arg(next++));
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", c->name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
    // On failure c goes out of scope and its destructor removes the name; db is declared after c,
    // so that copy is already gone by then.
    if (!db.open())
        return fail(error, db.lastError().text());
    const QVariant handle = db.driver()->handle();
    // The variant holds a sqlite3*, so its data is a pointer to that pointer. The type name is
    // checked first because the cast itself checks nothing.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        c->handle = *static_cast<sqlite3* const*>(handle.constData());
    if (!c->handle)
        return fail(error, "no SQLite handle");
    c_ = std::move(c);
    return true;
}

void Database::close() { c_.reset(); }

bool Database::isOpen() const { return c_ && c_->db().isOpen(); }

std::unique_ptr<Database::Statement> Database::prepare(const QString& sql, QString* error) const {
    if (!c_) {
        fail(error, "database not open");
        return nullptr;
    }
    auto impl = std::make_unique<Statement::Impl>(Statement::Impl{c_, QSqlQuery(c_->db())});
    // Set before the query runs, so Qt need not cache rows for moving backwards; run() only goes
    // forwards.
    impl->query.setForwardOnly(true);
    if (!impl->query.prepare(sql)) {
        fail(error, impl->query.lastError().text());
        return nullptr;
    }
    return std::unique_ptr<Statement>(new Statement(std::move(impl)));
}

std::unique_ptr<Database::Cursor> Database::cursor(const QString& sql, QString* error) const {
    if (!c_) {
        fail(error, "database not open");
        return nullptr;
    }
    auto impl = std::make_unique<Cursor::Impl>();
    impl->connection = c_;
    const QByteArray text = sql.toUtf8();
    // Compiles just the first statement in the text; anything after it is ignored, as no tail
    // pointer is asked for.
    if (sqlite3_prepare_v2(c_->handle, text.constData(), int(text.size()), &impl->statement, nullptr) != SQLITE_OK) {
        fail(error, QString::fromUtf8(sqlite3_errmsg(c_->handle)));
        return nullptr;
    }
    // One buffer for each parameter: three placeholders allow indexes 0 to 2 in bind().
    impl->texts.resize(size_t(sqlite3_bind_parameter_count(impl->statement)));
    return std::unique_ptr<Cursor>(new Cursor(std::move(impl)));
}

std::optional<Database::Rows> Database::query(const QString& sql, const QVariantList& values,
                                              QString* error) const {
    std::unique_ptr<Statement> s = prepare(sql, error);
    if (!s)
        return std::nullopt;
    return s->run(values, error);
}

bool Database::hasTable(const QString& name) const {
    // The comparison is case-sensitive and covers tables only, not views. A failed query also
    // counts as no table.
    const auto rows = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name});
    return rows && !rows->isEmpty();
}

bool Database::transaction(QString* error) {
    if (!c_)
        return fail(error, "database not open");
    QSqlDatabase db = c_->db();
    // The right side is evaluated only when the call fails, so lastError() then belongs to that
    // failure.
    return db.transaction() || fail(error, db.lastError().text());
}

bool Database::commit(QString* error) {
    if (!c_)
        return fail(error, "database not open");
    QSqlDatabase db = c_->db();
    return db.commit() || fail(error, db.lastError().text());
}

void Database::rollback() {
    if (c_)
        c_->db().rollback();
}

} // namespace platform
