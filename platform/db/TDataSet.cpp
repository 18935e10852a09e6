/*
 * Holds a query result in memory with a cursor over it and writes changes back either at once or
 * later in a batch. Rows are stored in m_cells and shown through m_rows, a list of stored row
 * numbers, so a position may shift while a stored number stays. An edit collects in m_buffer until
 * Post moves it to m_cells; with CachedUpdates the change is also recorded in m_log, for
 * ApplyUpdates to send and CommitUpdates or CancelUpdates to settle. Navigation calls
 * CheckBrowseMode first, which ends a pending edit, and DataEvent tells bound controls through Qt
 * signals.
 */
#include "TDataSet.h"

#include "Exceptions.h"
#include "TDataSource.h"
#include "TDatabase.h"
#include "TSqlStatement.h"
#include "TUpdateSQL.h"
#include "Variants.h"

#include <algorithm>

namespace {

// The counter is shared by all datasets and starts at 1, so two openings do not get the same
// number within a process. Bookmarks use it to tell which opening they came from.
quint64 NextGeneration() {
    static quint64 generation = 0;
    return ++generation;
}

// A value written into a field, held in the field's own type; an empty text is null.
QVariant ToFieldType(TFieldType type, const QVariant& value) {
    const QMetaType target = MetaTypeOf(type);
    // A null keeps the field's own type, so an emptied integer field holds a null integer rather
    // than a null text. An empty text becomes null in string fields too.
    if (VarIsNull(value) || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()))
        return type == ftUnknown ? QVariant() : QVariant(target);
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
        return VarToStr(value);
    case ftSmallint:
    case ftInteger:
        return VarToInt(value);
    case ftLargeint:
        return QVariant(qlonglong(std::llround(VarToFloat(value))));
    case ftFloat:
    case ftBCD:
    case ftCurrency:
        return VarToFloat(value);
    case ftBoolean:
        return VarToBool(value);
    case ftDate:
        return VarToDateTime(value).date();
    case ftTime:
        // A QTime is kept as it is; other values go through a date and time, of which the time
        // part is kept.
        return value.metaType().id() == QMetaType::QTime ? value : QVariant(VarToDateTime(value).time());
    case ftDateTime:
        return VarToDateTime(value);
    case ftBlob:
        // Text written to a blob is stored as its UTF-8 bytes.
        return value.metaType().id() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    case ftUnknown:
        break;
    }
    return value;
}

} // namespace

TDataSet::TDataSet(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TDataSet::~TDataSet() {
    if (m_database)
        m_database->UnregisterDataSet(this);
    // Destroyed without running its close events: their handlers may belong to objects already
    // gone. The data sources let go of it on its destroyed signal.
}

// Puts the dataset's name before a message, so a dataset called "Items" reports "Items: Record not
// found".
QString TDataSet::Named(const QString& message) const {
    return objectName().isEmpty() ? message : objectName() + QStringLiteral(": ") + message;
}

// --- opening and closing

void TDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

// The state becomes dsBrowse near the end, so an exception from BeforeOpen or InternalOpen leaves
// m_state inactive and AfterOpen does not run.
void TDataSet::Open() {
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    TResult result;
    TDatabase* database = InternalOpen(result);
    // Must come before the cells are assigned, because it sets m_columns, which gives the width of
    // a row.
    BindFields(result);
    m_cells.Assign(result.cells, m_columns);
    const int rows = m_cells.Rows();
    m_rows.resize(rows);
    // The list starts as the identity, position 0 showing stored row 0; inserts and deletes make
    // the two differ later.
    for (int i = 0; i < rows; ++i)
        m_rows[i] = i;
    m_log.Reset(rows);
    m_cursor = 0;
    m_bof = true;
    // An empty result has m_bof and m_eof both true, so a loop that runs until the end does not
    // start.
    m_eof = rows == 0;
    m_modified = false;
    // A new number sends bookmarks from an earlier opening to the search by key, since their
    // stored row numbers mean nothing here.
    m_generation = NextGeneration();
    m_database = database;
    if (m_database)
        m_database->RegisterDataSet(this);
    m_state = dsBrowse;
    DataEvent(deActiveChange);
    if (AfterOpen)
        AfterOpen(this);
    if (AfterScroll)
        AfterScroll(this);
}

// An edit in progress is dropped, not posted, and the change log is reset with the rows. A caller
// that wants to keep changes must post and apply them before closing.
void TDataSet::Close() {
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    // Set before the rows are cleared, so that value reads return an empty value instead of
    // indexing lists that are going away.
    m_state = dsInactive;
    ResetRows();
    if (m_database)
        m_database->UnregisterDataSet(this);
    m_database = nullptr;
    InternalClose();
    DataEvent(deActiveChange);
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::ResetRows() {
    m_cells.Clear();
    m_rows.clear();
    m_buffer.clear();
    m_log.Reset(0);
    m_cursor = 0;
    m_bof = m_eof = true;
    m_modified = false;
    ClearFieldMarks();
}

// Matches result columns to the TField objects that already exist, by name without regard to case,
// so field pointers and their handlers stay usable when the dataset is opened again. Fields with
// no column in this result keep index -1.
void TDataSet::BindFields(const TResult& result) {
    m_columns = result.columns.size();
    for (auto& f : m_allFields)
        f->m_index = -1;
    m_fields.clear();
    for (size_t i = 0; i < result.columns.size(); ++i) {
        const TResult::Column& column = result.columns[i];
        TField* field = nullptr;
        // A field already bound is skipped, so two columns with the same name get two fields.
        // FindField then returns the first of them.
        for (auto& f : m_allFields)
            if (f->m_index < 0 && f->m_name.compare(column.name, Qt::CaseInsensitive) == 0) {
                field = f.get();
                break;
            }
        if (!field) {
            m_allFields.push_back(std::make_unique<TField>(this, column.name));
            field = m_allFields.back().get();
        }
        field->m_type = column.type;
        field->m_size = column.size;
        field->m_scale = column.scale;
        field->m_index = int(i);
        m_fields.append(field);
    }
}

// Searches the bound fields and returns null when there is no match; FieldByName raises an error
// instead.
TField* TDataSet::FindField(const QString& name) const {
    for (TField* f : m_fields)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(Named(QStringLiteral("Field '%1' not found").arg(name)));
}

// Searches all fields, bound or not, and creates a missing one, so a field can be set up before
// the first opening and be picked up by BindFields. The pointer stays valid as m_allFields grows,
// because each field is held by its own unique_ptr.
TField* TDataSet::DefineField(const QString& name) {
    for (auto& f : m_allFields)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    m_allFields.push_back(std::make_unique<TField>(this, name));
    return m_allFields.back().get();
}

// --- values

QVariant TDataSet::FieldValue(int column) const {
    if (m_state == dsInactive || m_rows.empty())
        return {};
    // During an edit the current row is read from the buffer, as m_cells still holds the values
    // from before it.
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer[column];
    return Cell(m_rows[m_cursor], column);
}

// Reads by position without moving the cursor. Positions or columns out of range give an empty
// value, and the row being edited shows its buffer.
QVariant TDataSet::ValueAt(int row, int column) const {
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || size_t(column) >= m_columns)
        return {};
    if (row == m_cursor && (m_state == dsEdit || m_state == dsInsert))
        return m_buffer[column];
    return Cell(m_rows[row], column);
}

// An inserted row has no old values and gives typed nulls. A row changed in the log gives the
// values recorded there; another row gives its stored cell, which an unposted edit has not
// touched.
QVariant TDataSet::OldFieldValue(int column) const {
    if (m_state == dsInactive || m_rows.empty() || m_state == dsInsert)
        return m_state == dsInsert ? QVariant(MetaTypeOf(m_fields[column]->m_type)) : QVariant();
    const int row = m_rows[m_cursor];
    if (const TUpdateLog::Change* change = m_log.ChangeOf(row)) {
        if (change->kind == ukInsert)
            return QVariant(MetaTypeOf(m_fields[column]->m_type));
        return change->old[column];
    }
    return Cell(row, column);
}

// The checks and the conversion come before the buffer is written, so a refused value leaves the
// field and m_modified alone. Nothing reaches m_cells before Post.
void TDataSet::SetFieldValue(TField* field, const QVariant& value) {
    CheckEditing();
    if (field->m_index < 0)
        throw EDatabaseError(Named(QStringLiteral("Field '%1' not found").arg(field->m_name)));
    if (field->ReadOnly)
        throw EDatabaseError(Named(QStringLiteral("Field '%1' cannot be modified").arg(field->m_name)));
    const bool text = value.typeId() == QMetaType::QString;
    if (text && value.toString().contains(QChar(0)))
        throw EDatabaseError(NulRefused(field->DisplayLabel()));
    QVariant converted;
    try {
        converted = ToFieldType(field->m_type, value);
    } catch (const EConvertError&) {
        // What was typed is refused by name; the field keeps the value it had.
        if (!text)
            throw;
        throw EConvertError(
            QStringLiteral("\"%1\" não é %2 válido para o campo %3.")
                .arg(value.toString(),
                     IsNumericType(field->m_type) ? QStringLiteral("um número") : QStringLiteral("um valor"),
                     field->DisplayLabel()));
    }
    m_buffer[field->m_index] = converted;
    m_modified = true;
    // The mark per field is kept for memo and blob fields; for the others the row's m_modified is
    // enough.
    if (field->m_type == ftMemo || field->m_type == ftBlob)
        field->m_modified = true;
    // Runs after the buffer is written, so the handler reads the new value and may set other
    // fields.
    if (field->OnChange)
        field->OnChange(field);
    DataEvent(deFieldChange, field);
}

// Returns a copy, so callers can keep the old values while the stored row is overwritten.
std::vector<QVariant> TDataSet::StoredRow(int storedRow) const {
    return m_cells.Row(storedRow);
}

void TDataSet::ClearFieldMarks() {
    for (auto& f : m_allFields)
        f->m_modified = false;
}

// --- checks

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError(Named(QStringLiteral("Cannot perform this operation on a closed dataset")));
}

void TDataSet::CheckEditing() const {
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(Named(QStringLiteral("Dataset not in edit or insert mode")));
}

// A change needs somewhere to go: the log when updates are cached, or the update object's
// statements when they are written at once.
bool TDataSet::CanModify() const {
    return CachedUpdates || UpdateObject;
}

void TDataSet::CheckCanModify() const {
    if (!CanModify())
        throw EDatabaseError(Named(QStringLiteral("Cannot modify a read-only dataset")));
}

// --- navigation

void TDataSet::MoveCursor(int position) {
    if (BeforeScroll)
        BeforeScroll(this);
    // m_bof and m_eof are left to the caller, which must set them before calling, as the handlers
    // of this event may read them.
    m_cursor = position;
    DataEvent(deRecordChange);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    m_cursor = 0;
    m_bof = true;
    // With rows present m_eof is false even when there is just one, so a loop from First to the
    // end still visits it.
    m_eof = m_rows.empty();
    DataEvent(deRecordChange);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    m_cursor = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    DataEvent(deRecordChange);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

// Returns how far the cursor really moved. With 5 rows and the cursor at 3, MoveBy(4) wants 7,
// stops at 4, sets m_eof and returns 1.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    const int last = int(m_rows.size()) - 1;
    const int wanted = m_cursor + distance;
    const int target = qBound(0, wanted, last);
    const int moved = target - m_cursor;
    if (distance > 0) {
        // Arriving on the last row does not set m_eof; trying to pass it does. So a loop calling
        // Next until the end handles the last row before it stops.
        m_eof = wanted > last;
        if (moved)
            m_bof = false;
    } else if (distance < 0) {
        m_bof = wanted < 0;
        if (moved)
            m_eof = false;
    }
    // BeforeScroll has already run, but the record event and AfterScroll are kept for a real move.
    if (moved != 0) {
        m_cursor = target;
        DataEvent(deRecordChange);
        if (AfterScroll)
            AfterScroll(this);
    }
    return moved;
}

// Counts from 1, and gives -1 when the dataset is closed or empty.
int TDataSet::RecNo() const {
    return Active() && !m_rows.empty() ? m_cursor + 1 : -1;
}

void TDataSet::SetRecNo(int recNo) {
    MoveToRow(recNo - 1);
}

int TDataSet::RecordCount() const {
    // A row still being inserted is in m_rows but is not counted until it is posted.
    return int(m_rows.size()) - (m_state == dsInsert ? 1 : 0);
}

void TDataSet::MoveToRow(int row) {
    CheckActive();
    // A row out of range is ignored without an error. Asking for the current row returns before
    // CheckBrowseMode, so an edit in progress there goes on.
    if (row < 0 || row >= int(m_rows.size()) || row == m_cursor)
        return;
    CheckBrowseMode();
    if (row >= int(m_rows.size())) // a cancelled insert may have taken the row away
        return;
    m_bof = m_eof = false;
    MoveCursor(row);
}

// Searches the shown rows from the top and moves to the first match. When nothing matches the
// cursor stays, though a pending edit has already been posted or cancelled.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    QList<TField*> fields;
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.append(FieldByName(name.trimmed()));
    QVariantList values;
    // A single key field accepts a bare value; several fields, such as "A;B", need a list with one
    // value for each.
    if (fields.size() == 1 && keyValues.metaType().id() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != fields.size())
        throw EDatabaseError(
            Named(QStringLiteral("Locate: %1 fields and %2 values").arg(fields.size()).arg(values.size())));
    const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int pos = 0; pos < int(m_rows.size()); ++pos) {
        bool match = true;
        for (int k = 0; k < fields.size() && match; ++k) {
            const QVariant stored = Cell(m_rows[pos], fields[k]->m_index);
            const QVariant& wanted = values[k];
            // A null matches a null and nothing else, which also keeps an empty text search from
            // matching null cells as a prefix.
            if (VarIsNull(wanted) || VarIsNull(stored))
                match = VarIsNull(wanted) && VarIsNull(stored);
            else if ((options & loPartialKey) || (options & loCaseInsensitive) ||
                     IsTextType(fields[k]->m_type)) {
                const QString s = VarToStr(stored), w = VarToStr(wanted);
                match = options & loPartialKey ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
            } else {
                match = VarSameValue(stored, wanted, TNullRule::NullMatchesNull);
            }
        }
        if (match) {
            // A match on the current row counts as found but raises no scroll events.
            if (pos != m_cursor) {
                m_bof = m_eof = false;
                MoveCursor(pos);
            }
            return true;
        }
    }
    return false;
}

// --- bookmarks

QStringList TDataSet::KeyFieldNames() const {
    QStringList names;
    // The key comes from KeyFields if given, else from the fields the update object compares as
    // old values, else from the first column alone.
    for (const QString& n : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names.append(n.trimmed());
    if (names.isEmpty() && UpdateObject)
        names = UpdateObject->OldValueFields();
    if (names.isEmpty() && !m_fields.isEmpty())
        names.append(m_fields.first()->m_name);
    return names;
}

QVariantList TDataSet::KeyOf(int storedRow) const {
    QVariantList key;
    for (const QString& name : KeyFieldNames()) {
        const TField* f = FindField(name);
        key.append(f ? Cell(storedRow, f->m_index) : QVariant());
    }
    return key;
}

int TDataSet::PositionOfStoredRow(int storedRow) const {
    const auto it = std::find(m_rows.begin(), m_rows.end(), storedRow);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

// Returns the first shown row whose key values all match, nulls matching nulls, or -1. A key whose
// length differs from the present key fields, or a key field missing from the result, also gives
// -1.
int TDataSet::PositionOfKey(const QVariantList& key) const {
    const QStringList names = KeyFieldNames();
    if (names.size() != key.size())
        return -1;
    QList<int> columns;
    for (const QString& name : names) {
        const TField* f = FindField(name);
        if (!f)
            return -1;
        columns.append(f->m_index);
    }
    for (int pos = 0; pos < int(m_rows.size()); ++pos) {
        bool match = true;
        for (int k = 0; k < columns.size() && match; ++k)
            match = VarSameValue(Cell(m_rows[pos], columns[k]), key[k], TNullRule::NullMatchesNull);
        if (match)
            return pos;
    }
    return -1;
}

TBookmark TDataSet::GetBookmark() const {
    if (!Active() || m_rows.empty())
        return {};
    // Takes both the stored row, exact while this opening lasts, and the key values, which can
    // find the row again after the dataset is reopened.
    TBookmark b;
    b.generation = m_generation;
    b.row = m_rows[m_cursor];
    b.key = KeyOf(b.row);
    return b;
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (bookmark.IsNull() || !Active())
        return false;
    // Within the same opening the stored row number decides, so a bookmark on a deleted row is
    // invalid even if another row has the same key.
    if (bookmark.generation == m_generation)
        return PositionOfStoredRow(bookmark.row) >= 0;
    return PositionOfKey(bookmark.key) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckActive();
    const int pos = bookmark.IsNull()                     ? -1
                    : bookmark.generation == m_generation ? PositionOfStoredRow(bookmark.row)
                                                          : PositionOfKey(bookmark.key);
    // Checked before the pending edit is ended, so a bookmark that leads nowhere leaves the edit
    // as it was.
    if (pos < 0)
        throw EDatabaseError(Named(QStringLiteral("Record not found")));
    CheckBrowseMode();
    if (pos != m_cursor && pos < int(m_rows.size())) {
        m_bof = m_eof = false;
        MoveCursor(pos);
    }
}

// --- editing

void TDataSet::SetState(TDataSetState state) {
    if (m_state == state)
        return;
    m_state = state;
    DataEvent(deStateChange);
}

void TDataSet::UpdateRecord() {
    CheckEditing();
    // Works on a copy, because UpdateData runs other code that may attach or detach a data source
    // during the loop.
    const QList<TDataSource*> sources = m_dataSources;
    for (TDataSource* source : sources)
        if (source->Enabled())
            source->UpdateData();
}

// Ends a pending edit before an operation that needs browse mode. If Post raises an error, the
// edit stays open and the caller's move does not happen.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Must come before the test of m_modified: text still waiting in a control reaches the buffer
    // here and may be the only change.
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

void TDataSet::Insert() {
    BeginInsert(false);
}

void TDataSet::Append() {
    BeginInsert(true);
}

void TDataSet::BeginInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert)
        BeforeInsert(this);
    if (BeforeScroll)
        BeforeScroll(this);
    // With no columns the cells cannot count rows, so the log's count supplies the new stored
    // number.
    const int stored = m_columns ? m_cells.Rows() : m_log.StoredRows();
    std::vector<QVariant> blank;
    blank.reserve(m_columns);
    for (size_t c = 0; c < m_columns; ++c)
        blank.emplace_back(MetaTypeOf(m_fields[int(c)]->m_type));
    m_cells.AppendRow(blank);
    m_log.RowAdded();
    // Remembered so that Discard can return to the row the insert started from.
    m_insertReturn = m_cursor;
    // Insert places the row at the cursor and pushes the current one down; Append, or an empty
    // dataset, places it at the end.
    const int pos = append || m_rows.empty() ? int(m_rows.size()) : m_cursor;
    // Sent while m_rows is still unchanged, with deRowInserted after the change, the pairing a Qt
    // item model needs around an insertion.
    DataEvent(deRowInserting, nullptr, pos);
    m_rows.insert(m_rows.begin() + pos, stored);
    m_cursor = pos;
    m_buffer = StoredRow(stored);
    ClearFieldMarks();
    m_bof = m_eof = false;
    // Set directly rather than through SetState, so that listeners hear of the new row before they
    // hear of the new state.
    m_state = dsInsert;
    DataEvent(deRowInserted, nullptr, pos);
    DataEvent(deStateChange);
    try {
        if (OnNewRecord)
            OnNewRecord(this);
    } catch (...) {
        // A failing handler takes the half-made row away again, without the cancel events.
        Discard();
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so moving away from an untouched new
    // row cancels it instead of posting it.
    m_modified = false;
    if (AfterInsert)
        AfterInsert(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Edit() {
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Editing an empty dataset starts an insert, as there is no row to change.
    if (m_rows.empty()) {
        Insert();
        return;
    }
    CheckCanModify();
    if (BeforeEdit)
        BeforeEdit(this);
    m_buffer = StoredRow(m_rows[m_cursor]);
    ClearFieldMarks();
    m_modified = false;
    SetState(dsEdit);
    if (AfterEdit)
        AfterEdit(this);
}

// Outside an edit or insert this raises an error, through the check in UpdateRecord. BeforePost
// runs after the controls have delivered their text, so it sees the final values and can still
// change them or stop the post by throwing.
void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    if (BeforePost)
        BeforePost(this);
    const int stored = m_rows[m_cursor];
    const TUpdateKind kind = m_state == dsInsert ? ukInsert : ukModify;
    // Copied before SetRow overwrites the stored row; the statement and the log both need the
    // values from before the edit.
    std::vector<QVariant> old = StoredRow(stored);
    // The database is written first. If it refuses, the buffer and the state are untouched, and
    // the user can correct the row and post again.
    if (!CachedUpdates)
        ApplyStatement(kind, m_buffer, kind == ukInsert ? nullptr : &old);
    m_cells.SetRow(stored, m_buffer);
    if (CachedUpdates)
        m_log.Record(kind, stored, old);
    m_buffer.clear();
    m_modified = false;
    ClearFieldMarks();
    SetState(dsBrowse);
    DataEvent(deRecordChange);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel() {
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    Discard();
    if (AfterCancel)
        AfterCancel(this);
}

// Drops the buffer and, for an insert, the new row. It raises no cancel events, so BeginInsert can
// use it as well as Cancel.
void TDataSet::Discard() {
    const bool inserting = m_state == dsInsert;
    const int removed = m_cursor;
    if (inserting) {
        DataEvent(deRowRemoving, nullptr, removed);
        const int stored = m_rows[m_cursor];
        m_rows.erase(m_rows.begin() + m_cursor);
        // The stored row is dropped only when it is the last one, since removing one in the middle
        // would shift the numbers held in m_rows and m_log. Otherwise it stays behind, unseen.
        if (m_columns == 0 || stored + 1 == m_cells.Rows()) {
            m_cells.DropLastRow();
            m_log.LastRowDropped();
        }
        // With 3 rows and the cursor at 1, a cancelled Append goes back to 1; the bound covers a
        // return position past the end.
        m_cursor = m_rows.empty() ? 0 : qMin(m_insertReturn, int(m_rows.size()) - 1);
        m_eof = m_bof = m_rows.empty();
    }
    m_buffer.clear();
    m_modified = false;
    ClearFieldMarks();
    // The buffer is empty by now, so the state must leave dsInsert or dsEdit before the events let
    // listeners read values.
    m_state = dsBrowse;
    if (inserting)
        DataEvent(deRowRemoved, nullptr, removed);
    DataEvent(deStateChange);
    DataEvent(deRecordChange);
}

void TDataSet::Delete() {
    CheckActive();
    // A row not yet posted exists nowhere else, so deleting it is the same as cancelling it.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.empty())
        throw EDatabaseError(Named(QStringLiteral("Cannot perform this operation on an empty dataset")));
    CheckCanModify();
    if (BeforeDelete)
        BeforeDelete(this);
    if (BeforeScroll)
        BeforeScroll(this);
    const int stored = m_rows[m_cursor];
    // The stored values are used, not the buffer, so an edit in progress on this row is dropped
    // with it.
    const std::vector<QVariant> values = StoredRow(stored);
    // When cached, the row leaves m_rows but its cells stay, for ApplyUpdates to read and
    // CancelUpdates to show again. When not cached, a failed statement throws before the row is
    // removed.
    if (CachedUpdates)
        m_log.Record(ukDelete, stored, values);
    else
        ApplyStatement(ukDelete, values, &values);
    const int removed = m_cursor;
    DataEvent(deRowRemoving, nullptr, removed);
    m_rows.erase(m_rows.begin() + m_cursor);
    // Deleting the last of 3 rows moves the cursor from 2 to 1; deleting any other leaves it on
    // the row that followed.
    if (m_cursor >= int(m_rows.size()))
        m_cursor = qMax(0, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    m_buffer.clear();
    m_modified = false;
    ClearFieldMarks();
    m_state = dsBrowse;
    DataEvent(deRowRemoved, nullptr, removed);
    DataEvent(deStateChange);
    DataEvent(deRecordChange);
    if (AfterDelete)
        AfterDelete(this);
    if (AfterScroll)
        AfterScroll(this);
}

// --- cached updates

TUpdateStatus TDataSet::UpdateStatus() const {
    if (!Active() || m_rows.empty())
        return usUnmodified;
    // A new row enters the log on Post, so until then the state has to answer for it.
    if (m_state == dsInsert)
        return usInserted;
    const TUpdateLog::Change* change = m_log.ChangeOf(m_rows[m_cursor]);
    if (!change)
        return usUnmodified;
    switch (change->kind) {
    case ukInsert:
        return usInserted;
    case ukDelete:
        return usDeleted;
    case ukModify:
        break;
    }
    return usModified;
}

// A database named by the update object takes precedence over the one the dataset was opened on,
// and a name that is not found is an error rather than a reason to use the other.
TDatabase& TDataSet::UpdateDatabase() const {
    if (UpdateObject && !UpdateObject->DatabaseName.isEmpty()) {
        if (TDatabase* db = TDatabase::FindDatabase(UpdateObject->DatabaseName))
            return *db;
        throw EDatabaseError(
            Named(QStringLiteral("Database '%1' not found").arg(UpdateObject->DatabaseName)));
    }
    if (!m_database)
        throw EDatabaseError(Named(QStringLiteral("No database to apply the updates on")));
    return *m_database;
}

void TDataSet::ApplyStatement(TUpdateKind kind, const std::vector<QVariant>& newValues,
                              const std::vector<QVariant>* oldValues) {
    if (!UpdateObject)
        throw EDatabaseError(Named(QStringLiteral("No update object")));
    // An update object without a statement for this kind of change skips it silently, and no
    // database is looked up.
    if (!UpdateObject->Writes(kind))
        return;
    TDatabase& database = UpdateDatabase();
    TSqlCommand command =
        UpdateObject->Command(kind, database, [&](const QString& name, bool old) -> QVariant {
            const TField* f = FieldByName(name);
            if (!old)
                return newValues[f->m_index];
            return oldValues ? (*oldValues)[f->m_index] : QVariant(MetaTypeOf(f->m_type));
        });
    // Each change names one row as it was read: any other count means another user changed or
    // deleted it meanwhile, and nothing of this apply may stay written.
    database.RunWrite(std::move(command), [&database](int rows) {
        if (rows != 1) {
            database.StatementFailed();
            throw EUpdateConflict(rows);
        }
    });
}

void TDataSet::ApplyUpdates() {
    CheckActive();
    // The open edit is posted first, so that it is part of the batch when updates are cached.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
    if (!m_log.Pending())
        return;
    const std::vector<TUpdateLog::Change>& changes = m_log.Changes();
    // When no live change has a statement, the method returns without starting a transaction,
    // though a missing update object is still an error.
    const bool writes =
        UpdateObject && std::any_of(changes.begin(), changes.end(), [this](const TUpdateLog::Change& c) {
            return c.live && UpdateObject->Writes(c.kind);
        });
    if (!writes) {
        if (!UpdateObject)
            throw EDatabaseError(Named(QStringLiteral("No update object")));
        return;
    }
    // The cache is left exactly as it is, whatever happens: CommitUpdates empties it once the
    // caller's transaction committed, and after a failure the caller rolls back and may retry.
    // Without a transaction of the caller's, the apply is one of its own.
    TDatabase& database = UpdateDatabase();
    // Tells whether the Commit below is this method's to make; inside a caller's transaction it is
    // left to the caller.
    const bool own = !database.InTransaction();
    if (own)
        database.StartTransaction();
    try {
        for (const TUpdateLog::Change& change : changes) {
            if (!change.live)
                continue;
            // New values are read from m_cells now, not from the log, which keeps the old ones.
            // Deleted rows can still be read there.
            ApplyStatement(change.kind, StoredRow(change.row),
                           change.kind == ukInsert ? nullptr : &change.old);
        }
        if (own)
            database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

// Writes nothing to the database; it settles the log with the rows as they are now shown.
void TDataSet::CommitUpdates() {
    CheckActive();
    m_log.Commit(m_rows);
}

// Copies values from the source's current row into this one, matching fields by name. A row with a
// pending change is left alone, as new stored values would no longer agree with the old ones in
// the log.
void TDataSet::RefreshRecord(const TDataSet& source) {
    if (m_state != dsBrowse || m_rows.empty() || source.IsEmpty() || UpdateStatus() != usUnmodified)
        return;
    const int stored = m_rows[m_cursor];
    for (TField* field : std::as_const(m_fields))
        if (const TField* from = source.FindField(field->m_name))
            m_cells.Set(stored, field->m_index, ToFieldType(field->m_type, from->Value()));
    DataEvent(deRecordChange);
}

void TDataSet::CancelUpdates() {
    CheckActive();
    Cancel();
    if (m_log.Changes().empty())
        return;
    // The stored number is kept, not the position, because Restore returns a new list in which
    // positions may differ.
    const int current = m_rows.empty() ? -1 : m_rows[m_cursor];
    m_rows =
        m_log.Restore([this](int stored, const std::vector<QVariant>& old) { m_cells.SetRow(stored, old); });
    const int pos = PositionOfStoredRow(current);
    // The current row may be gone, for example one that was inserted and is now undone; the cursor
    // then goes to the first row.
    m_cursor = pos < 0 ? 0 : pos;
    m_bof = pos <= 0;
    m_eof = m_rows.empty();
    DataEvent(deDataSetChange);
    DataEvent(deRecordChange);
}

// --- bound controls

void TDataSet::DisableControls() {
    // A count rather than a flag, so calls can nest: after two calls here, the first
    // EnableControls still sends nothing.
    ++m_disableCount;
}

void TDataSet::EnableControls() {
    if (m_disableCount == 0 || --m_disableCount > 0 || !m_pendingDataSetChange)
        return;
    // Single events held back are not replayed, since their row numbers may be out of date.
    // Listeners get a full set instead and must read everything again.
    m_pendingDataSetChange = false;
    DataEvent(deActiveChange);
    if (Active()) {
        DataEvent(deDataSetChange);
        DataEvent(deStateChange);
        DataEvent(deRecordChange);
    }
}

// While controls are disabled this merely notes that something happened. The row is used by the
// row events and the field by deFieldChange; the others ignore both.
void TDataSet::DataEvent(TDataEvent event, TField* field, int row) {
    if (m_disableCount > 0) {
        m_pendingDataSetChange = true;
        return;
    }
    switch (event) {
    case deActiveChange:
        emit ActiveChanged(Active());
        break;
    case deStateChange:
        emit StateChanged(m_state);
        break;
    case deRecordChange:
        emit RecordChanged();
        break;
    case deFieldChange:
        emit FieldChanged(field);
        break;
    case deDataSetChange:
        emit DataSetChanged();
        break;
    case deRowInserting:
        emit RowAboutToBeInserted(row);
        break;
    case deRowInserted:
        emit RowInserted(row);
        break;
    case deRowRemoving:
        emit RowAboutToBeRemoved(row);
        break;
    case deRowRemoved:
        emit RowRemoved(row);
        break;
    }
}

void TDataSet::AddDataSource(TDataSource* source) {
    // A source is listed once however often it is added, so UpdateRecord asks it for its data once
    // and one removal is enough.
    if (!m_dataSources.contains(source))
        m_dataSources.append(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    m_dataSources.removeAll(source);
}
