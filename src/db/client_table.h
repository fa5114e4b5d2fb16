#pragma once
// A client table: every row of its query (or of the program's own appends) in
// memory, with field definitions, a sort setting that survives close and open,
// find, append / edit / post and loading from a data packet file.
#include "db/value.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace db {

class Session;

struct FieldDef {
    QString name;
    Value::Kind kind = Value::Kind::Text;
    int size = 0;          // text fields: Big5 bytes kept (0: unlimited)
    QString displayLabel;  // empty: the name
    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
};

struct IndexDef {
    QString name;
    QStringList fields;
    QStringList descFields;
    bool nonMaintained = false;
};

class ClientTable : public QObject {
    Q_OBJECT
public:
    explicit ClientTable(const QString& name, QObject* parent = nullptr);

    // --- provider side -----------------------------------------------------
    void setCommandText(const QString& sql);
    const QString& commandText() const { return commandText_; }
    void setParam(const QString& name, const QString& value);
    void clearParams() { params_.clear(); }
    // Runs the command text and takes every row. Closes first; on failure the
    // table stays closed.
    void open(Session& session);
    void close();
    bool isActive() const { return active_; }

    // Fields this table exposes whatever its query returns (empty: the query's own).
    void setStoredFields(std::vector<FieldDef> fields) { storedFields_ = std::move(fields); }
    // Fields of a table the program fills itself, for createDataSet.
    void setFieldDefs(std::vector<FieldDef> fields) { fieldDefs_ = std::move(fields); }
    bool hasFieldDefs() const { return !fieldDefs_.empty(); }
    void createDataSet();  // opens empty with the field definitions
    void emptyDataSet();
    // Reads the first table stored in a data packet file (both forms).
    void loadFromFile(const QString& path);

    // --- fields and rows (rows in the current sort order) -----------------
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;      // -1 when absent
    int requireField(const QString& name) const;    // throws TableError when absent
    int rowCount() const { return int(order_.size()); }
    bool isEmpty() const { return order_.empty(); }
    const Value& valueAt(int row, int field) const;
    // An edit typed into a grid: stays in memory.
    void setValueAt(int row, int field, const Value& value);
    // Cells whose value a user typed over (they follow their rows through
    // sorts; the next open, close or emptying forgets them).
    void markTyped(int row, int field);
    bool isTyped(int row, int field) const;
    int typedCount() const { return int(typed_.size()); }

    int recNo() const { return current_; }  // -1 when empty
    void first();
    void last();
    void moveTo(int row);
    // Moves to the first row whose fields equal the values (exact match).
    bool locate(const QStringList& fieldNames, const std::vector<Value>& values);

    // The current row being written: append() or edit(), setField(), post().
    void append();
    void edit();
    void setField(const QString& name, const Value& value);
    const Value& field(const QString& name) const;
    void post();
    void cancel();  // drops the row being written

    // --- sorting -------------------------------------------------------------
    QString indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const QString& fieldNames);  // ";"-separated, ascending
    QString indexName() const { return indexName_; }
    void setIndexName(const QString& name);
    const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
    void addIndexDef(const IndexDef& def);
    void clearIndexDefs();
    int findIndexDef(const QString& name) const;  // case-insensitive, -1 when absent

    const QString& name() const { return name_; }

    // --- a run on another thread ---------------------------------------------
    // Makes a fresh table a copy of this one (definitions, the sort in force,
    // fields, rows, open or closed): a run works on it off the window's
    // thread, and takeContentsFrom hands what the run left over whole.
    void copyInto(ClientTable& fresh) const;
    void takeContentsFrom(ClientTable& filled);

    // While disabled, changes send no signals; enabling sends one reset.
    void disableControls() { ++disabled_; }
    void enableControls();

signals:
    // Fields or the whole row set changed (open, close, empty, sort).
    void reset();
    // One stored row changed or was added in place.
    void rowChanged(int row);
    void currentChanged(int row);

private:
    void requireActive() const;
    void notifyReset();
    void applySort();
    void placeRow(int storageIndex);
    Value fitted(int field, const Value& value) const;
    struct SortKey {
        int field;
        bool descending;
    };
    std::vector<SortKey> sortKeys() const;
    std::vector<SortKey> sortKeysFor(const QString& fieldNames, const QString& indexName) const;
    // Orders the rows by the keys (none: as first written).
    void sortBy(const std::vector<SortKey>& keys);
    void changeOrder(const std::vector<SortKey>& keys);

    QString name_;
    QString commandText_;
    std::vector<std::pair<QString, QString>> params_;
    std::vector<FieldDef> storedFields_;
    std::vector<FieldDef> fieldDefs_;
    std::vector<FieldDef> fields_;
    std::vector<std::vector<Value>> rows_;  // in the order first written
    std::vector<int> order_;                // view row -> storage index
    std::set<std::pair<int, int>> typed_;   // storage index, field
    int current_ = -1;
    bool active_ = false;

    enum class EditState { Browse, Insert, Edit };
    EditState state_ = EditState::Browse;
    std::vector<Value> buffer_;

    QString indexFieldNames_;
    QString indexName_;
    std::vector<IndexDef> indexDefs_;
    int disabled_ = 0;
};

}  // namespace db
