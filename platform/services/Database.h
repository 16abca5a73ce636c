#pragma once
// A SQLite database file. Statements carry every value as a bound parameter; nothing from
// outside is ever spliced into a statement's text.
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <optional>

namespace platform {

class Database {
public:
    using Row = QVariantList;
    using Rows = QList<Row>;

    // A statement prepared once and run again with new values.
    class Statement {
    public:
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        // Binds values in order and runs; the rows it yields (none for a statement without
        // rows), or nullopt with the reason in error.
        std::optional<Rows> run(const QVariantList& values = {}, QString* error = nullptr);

    private:
        friend class Database;
        struct Impl;
        explicit Statement(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> d_;
    };

    // A statement run on SQLite itself, on this connection's own handle, for bulk work:
    // values bound one at a time (texts as UTF-8), rows read column by column, with no
    // QVariant on the way. Indexes are 0-based, for values and columns alike.
    class Cursor {
    public:
        enum class Type { Integer, Real, Text, Blob, Null };
        ~Cursor();
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;

        void bind(int index, qint64 value);
        void bind(int index, QStringView text); // an empty or null text is stored as ''
        // Valid UTF-8 bytes, bound without a copy: they must stay alive and unchanged until the
        // statement has run. Empty or null bytes are stored as ''.
        void bindUtf8(int index, QByteArrayView utf8);
        // Runs a statement that yields no rows to its end and readies it for new values.
        bool exec(QString* error = nullptr);
        // Steps to the next row: false at the end, or on a failure (then error is set).
        bool next(QString* error = nullptr);
        // Ask before reading the column: reading a value as another type converts it.
        Type type(int column) const;
        qint64 integer(int column) const;
        // The column's text in UTF-8, valid until the next step.
        QByteArrayView text(int column) const;

    private:
        friend class Database;
        struct Impl;
        explicit Cursor(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> d_;
    };

    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Opens the file at path, creating it when absent. Statements still alive keep the
    // connection until they go.
    bool open(const QString& path, QString* error = nullptr);
    // Opens an existing file for reading only: a file that is absent stays absent.
    bool openReadOnly(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const;

    std::unique_ptr<Statement> prepare(const QString& sql, QString* error = nullptr) const;
    std::unique_ptr<Cursor> cursor(const QString& sql, QString* error = nullptr) const;
    // Prepares and runs one statement.
    std::optional<Rows> query(const QString& sql, const QVariantList& values = {}, QString* error = nullptr) const;
    bool exec(const QString& sql, const QVariantList& values = {}, QString* error = nullptr) const {
        return query(sql, values, error).has_value();
    }
    bool hasTable(const QString& name) const;

    bool transaction(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void rollback();

private:
    bool open(const QString& path, bool readOnly, QString* error);
    struct Connection;
    std::shared_ptr<Connection> c_;
};

} // namespace platform
