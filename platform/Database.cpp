/*
 * SQLite is reached through uniquely named Qt connections, and results come back as plain rows of
 * values. open creates the connection, prepare ties a statement to it, and run binds, executes and
 * copies out the rows; query does prepare and run in one call. The database and its statements
 * share ownership of the connection, so either may be destroyed first. A failing prepare or run
 * returns null or an empty optional, with the text in error when the caller gave one.
 */
#include "platform/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace platform {

namespace {

// The false result lets a caller write db.commit() || fail(...), which touches error only when the
// commit failed.
bool fail(QString* error, const QString& what) {
    if (error)
        *error = what;
    return false;
}

} // namespace

// One named Qt connection; removed when the database and its last statement are gone.
struct Database::Connection {
    QString name;
    explicit Connection(QString n) : name(std::move(n)) {}
    ~Connection() {
        {
            // This copy must be gone before removeDatabase, which warns about a connection still
            // in use; hence the inner scope.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
};

struct Database::Statement::Impl {
    std::shared_ptr<Connection> connection; // outlives the query below
    QSqlQuery query;
};

Database::Statement::Statement(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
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
    // Empty rows mean success without a result, as after an INSERT; nullopt is kept for failure.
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
    q.finish();
    return rows;
}

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

bool Database::open(const QString& path, QString* error) {
    close();
    static std::atomic<int> next{0};
    auto c = std::make_shared<Connection>(QString("quill-db-%1").arg(next++));
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", c->name);
    db.setDatabaseName(path);
    // On failure c_ stays empty, since close ran first. db is declared after c and so is released
    // before c removes the connection.
    if (!db.open())
        return fail(error, db.lastError().text());
    c_ = std::move(c);
    return true;
}

// Drops only this object's share: a statement still alive keeps the connection open until it goes.
void Database::close() { c_.reset(); }

bool Database::isOpen() const { return c_ && c_->db().isOpen(); }

std::unique_ptr<Database::Statement> Database::prepare(const QString& sql, QString* error) const {
    if (!c_) {
        fail(error, "database not open");
        return nullptr;
    }
    auto impl = std::make_unique<Statement::Impl>(Statement::Impl{c_, QSqlQuery(c_->db())});
    // run only steps forward with next, so Qt need not cache rows already read.
    impl->query.setForwardOnly(true);
    if (!impl->query.prepare(sql)) {
        fail(error, impl->query.lastError().text());
        return nullptr;
    }
    return std::unique_ptr<Statement>(new Statement(std::move(impl)));
}

std::optional<Database::Rows> Database::query(const QString& sql, const QVariantList& values,
                                              QString* error) const {
    std::unique_ptr<Statement> s = prepare(sql, error);
    if (!s)
        return std::nullopt;
    return s->run(values, error);
}

bool Database::hasTable(const QString& name) const {
    const auto rows = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name});
    return rows && !rows->isEmpty();
}

bool Database::transaction(QString* error) {
    if (!c_)
        return fail(error, "database not open");
    QSqlDatabase db = c_->db();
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
