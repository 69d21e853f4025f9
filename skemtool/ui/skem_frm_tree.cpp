// The "DB Tree" page: every compared object grouped by kind, marked equal,
// different, only in the master or only in the target.
#include "skem_frm.h"
#include "skem_worker.h"
#include "skemmodel.h"

#include <QtGui/QTextBlock>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTreeWidget>

namespace skem::ui {

using model::TDbObj;

namespace {

// ObjectRole and TwinRole hold the addresses of TDbObj objects as numbers. The tree does not own
// them: they belong to the session's two sets or to m_treeObjects, so a node must not be used
// after its object has been freed.
constexpr int ObjectRole = Qt::UserRole;
// The states are 1 for equal, 2 for only in the master, 3 for different, 4 for only in the target
// and 5 for a group with a change among its entries.
constexpr int StateRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;
constexpr int TwinRole = Qt::UserRole + 3;

using Entries = std::vector<std::pair<QString, TDbObj *>>;

// Brings the typed lists down to one common form, key and base pointer, so that one routine can
// compare every kind. The pointers stay owned by the list.
template<class T>
Entries entries(model::TObjList<T> &list)
{
    Entries out;
    for (int i = 0; i < list.count(); ++i)
        out.emplace_back(list.keyAt(i), list.at(i));
    return out;
}

// Searches from the front without regard to case and returns the first match, or null if there is
// none. The cost grows with the length of the list, and BuildDbTree calls it once for each entry
// on either side.
TDbObj *findKey(const Entries &list, const QString &key)
{
    for (const auto &[k, object] : list)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return object;
    return nullptr;
}

// Several kind numbers share an image, for example 0 and 101 both give 1. A kind not listed gives
// -1.
int imageOfKind(int kind)
{
    switch (kind) {
    case 0: case 101: return 1;
    case 1: case 103: return 2;
    case 14: case 107: return 3;
    case 5: case 105: return 4;
    case 2: case 106: return 5;
    case 15: case 109: return 6;
    case 7: case 108: return 7;
    case 104: return 8;
    case 110: return 9;
    case 111: return 15;
    case 113: return 18;
    case 114: return 19;
    case 115: return 20;
    case 116: return 21;
    case 9: case 100: return 0;
    default: return -1;
    }
}

// Stores the state for TreeViewDbChange and colours the node: green for 2, red for 3 and 5, blue
// for 4. The first two colours are only fillers so that the state can serve as the index; any
// state outside 2 to 5 gets the default brush and never reaches the array.
void applyState(QTreeWidgetItem *item, int state)
{
    item->setData(0, StateRole, state);
    static const QColor colours[] = {QColor(), QColor(), QColor(0, 128, 0), QColor(192, 0, 0), QColor(0, 0, 192),
                                     QColor(192, 0, 0)};
    item->setForeground(0, state >= 2 && state <= 5 ? QBrush(colours[state]) : QBrush());
}

// The description goes after the SQL as a comment block. BuildDbTree compares the create texts
// without it, so two objects whose descriptions alone differ count as equal by that addition.
QString textWithDescription(const TDbObj *object, bool initial)
{
    QString text = initial ? object->GetInitialCreateText() : object->GetCreateText();
    if (!object->Description.isEmpty())
        text += QStringLiteral("\n\n/*\n") + object->Description + QStringLiteral("\n*/");
    return text;
}

} // namespace

QTreeWidgetItem *TSKEMForm::addObjectNode(QTreeWidgetItem *parent, TDbObj *object, int state, bool first,
                                          TDbObj *masterTwin)
{
    auto *item = new QTreeWidgetItem({object->GetCaption()});
    // Inserting at the front is for objects found only in the master; BuildDbTree walks those
    // backwards to keep their order.
    if (first)
        parent->insertChild(0, item);
    else
        parent->addChild(item);
    item->setData(0, ObjectRole, QVariant::fromValue(quintptr(object)));
    item->setData(0, ImageRole, object->ImageIndex);
    item->setData(0, TwinRole, QVariant::fromValue(quintptr(masterTwin)));
    applyState(item, state);
    addDependencyNodes(item, object);
    return item;
}

void TSKEMForm::addDependencyNodes(QTreeWidgetItem *node, TDbObj *object)
{
    auto addList = [&](const std::vector<std::unique_ptr<model::TDependObj>> &links, model::TGroupObj *caption,
                       int image) {
        // Takes ownership at once, so the caption object is also freed on the early return for an
        // empty list.
        std::unique_ptr<model::TGroupObj> owned(caption);
        if (links.empty())
            return;
        // This node gets no ObjectRole, so selecting it leaves both panes empty.
        auto *group = new QTreeWidgetItem(node, {caption->GetCaption()});
        group->setData(0, ImageRole, image);
        for (const auto &link : links) {
            auto *item = new QTreeWidgetItem(group, {link->GetCaption()});
            // No state is set on a link. TreeViewDbChange then takes it as 1, and as there is no
            // twin, the text appears in the target pane only.
            item->setData(0, ObjectRole, QVariant::fromValue(quintptr(link->Target)));
            item->setData(0, ImageRole, imageOfKind(link->Kind));
        }
        m_treeObjects.push_back(std::move(owned));
    };
    addList(object->Uses, new model::TUseOfListObj, 14);
    addList(object->UsedIn, new model::TUseInListObj, 13);
}

// Rebuilds the whole tree from the session's two sets. It changes widgets and therefore runs on
// the window's thread; a job reaches it through WindowHost::buildDbTree, which waits, so the job
// does not go on to change the sets meanwhile.
void TSKEMForm::BuildDbTree()
{
    // The nodes go before m_treeObjects because they point to the objects that are freed there.
    TreeViewDb->clear();
    m_treeObjects.clear();
    m_twins.clear();
    model::log(QStringLiteral("Build Tree..."));
    session::SkemSession &s = session();
    auto fill = [](model::TDataBaseObj *d, model::TObjs &set) {
        d->FileName = set.DatabaseFile;
        d->UserName = set.UserName;
        d->PageSize = set.PageSize;
        d->ServerVersion = set.ServerVersion;
        d->OdsMajor = set.OdsMajor;
        d->OdsMinor = set.OdsMinor;
        d->CharacterSet = set.CharacterSet;
        d->Dialect = set.Dialect;
        d->ForcedWrites = set.ForcedWrites;
    };
    auto targetDb = std::make_unique<model::TDataBaseObj>();
    auto masterDb = std::make_unique<model::TDataBaseObj>();
    fill(targetDb.get(), s.target);
    fill(masterDb.get(), s.master);
    auto *root = new QTreeWidgetItem(TreeViewDb, {targetDb->GetCaption()});
    root->setData(0, ObjectRole, QVariant::fromValue(quintptr(targetDb.get())));
    root->setData(0, TwinRole, QVariant::fromValue(quintptr(masterDb.get())));
    root->setData(0, ImageRole, targetDb->ImageIndex);
    // Both sides always have a database object, so the root can only be equal or different.
    applyState(root, targetDb->GetCreateText() == masterDb->GetCreateText() ? 1 : 3);
    // Moving the pointers keeps the objects at the same addresses, so those stored in the root
    // stay valid.
    m_treeObjects.push_back(std::move(targetDb));
    m_treeObjects.push_back(std::move(masterDb));

    // One group of a kind; fields of tables and views nest under their object.
    std::function<void(QTreeWidgetItem *, const Entries &, const Entries &, std::unique_ptr<model::TGroupObj>, bool)>
        group = [&](QTreeWidgetItem *parent, const Entries &masterList, const Entries &targetList,
                    std::unique_ptr<model::TGroupObj> groupObj, bool fieldsGroup) {
            if (masterList.empty() && targetList.empty())
                return;
            auto *node = new QTreeWidgetItem({groupObj->GetCaption()});
            // addObjectNode has already added the dependency groups to the parent, so the fields
            // are put in front of them.
            if (fieldsGroup)
                parent->insertChild(0, node);
            else
                parent->addChild(node);
            node->setData(0, ObjectRole, QVariant::fromValue(quintptr(groupObj.get())));
            applyState(node, 1);
            bool changed = false;
            auto nested = [&](QTreeWidgetItem *item, TDbObj *object, TDbObj *twin) {
                auto fieldsOf = [](TDbObj *o) -> Entries {
                    if (auto *t = dynamic_cast<model::TTblData *>(o))
                        return entries(t->Fields);
                    if (auto *v = dynamic_cast<model::TViwData *>(o))
                        return entries(v->ViewColumns);
                    return {};
                };
                if (dynamic_cast<model::TTblData *>(object) || dynamic_cast<model::TViwData *>(object))
                    group(item, twin ? fieldsOf(twin) : Entries(), fieldsOf(object),
                          std::make_unique<model::TFldList>(), true);
            };
            // An entry without a twin gets 4, one whose create text differs from its twin's gets
            // 3, and the rest get 1.
            for (const auto &[key, object] : targetList) {
                TDbObj *twin = findKey(masterList, key);
                int state = 1;
                if (!twin)
                    state = 4;
                else if (twin->GetCreateText() != object->GetCreateText())
                    state = 3;
                QTreeWidgetItem *item = addObjectNode(node, object, state, false, twin);
                nested(item, object, twin);
                if (twin)
                    m_twins[object] = twin;
                changed |= state != 1;
            }
            // Each node is inserted at index 0, so the walk goes backwards: for A and B found only
            // in the master, B goes in first and A then lands above it.
            for (auto it = masterList.rbegin(); it != masterList.rend(); ++it) {
                if (findKey(targetList, it->first))
                    continue;
                QTreeWidgetItem *item = addObjectNode(node, it->second, 2, true, nullptr);
                nested(item, it->second, nullptr);
                changed = true;
            }
            // Nodes only in the master stand at the top, in list order.
            if (changed)
                applyState(node, 5);
            if (node->childCount() == 0)
                delete node;
            else
                m_treeObjects.push_back(std::move(groupObj));
        };
    auto &m = s.master;
    auto &t = s.target;
    // The master's list comes first and the target's second; swapping them would turn states 2 and
    // 4 around. The order of these calls is the order of the groups in the tree.
    group(root, entries(m.Domains()), entries(t.Domains()), std::make_unique<model::TDmnList>(), false);
    group(root, entries(m.Tables()), entries(t.Tables()), std::make_unique<model::TTblList>(), false);
    group(root, entries(m.Views()), entries(t.Views()), std::make_unique<model::TViwList>(), false);
    group(root, entries(m.Generators()), entries(t.Generators()), std::make_unique<model::TGnrList>(), false);
    group(root, entries(m.Exceptions()), entries(t.Exceptions()), std::make_unique<model::TExcList>(), false);
    group(root, entries(m.Procedures()), entries(t.Procedures()), std::make_unique<model::TPrcList>(), false);
    group(root, entries(m.Triggers()), entries(t.Triggers()), std::make_unique<model::TTrgList>(), false);
    group(root, entries(m.Functions()), entries(t.Functions()), std::make_unique<model::TUdfList>(), false);
    group(root, entries(m.Indexes()), entries(t.Indexes()), std::make_unique<model::TIdxList>(), false);
    group(root, entries(m.PrimaryKeys()), entries(t.PrimaryKeys()), std::make_unique<model::TPrkList>(), false);
    group(root, entries(m.UniqueKeys()), entries(t.UniqueKeys()), std::make_unique<model::TUnqList>(), false);
    group(root, entries(m.ForeignKeys()), entries(t.ForeignKeys()), std::make_unique<model::TFrkList>(), false);
    group(root, entries(m.Checks()), entries(t.Checks()), std::make_unique<model::TChkList>(), false);
    group(root, entries(m.Roles()), entries(t.Roles()), std::make_unique<model::TRolList>(), false);
    group(root, entries(m.Grants()), entries(t.Grants()), std::make_unique<model::TGntList>(), false);
    root->setExpanded(true);
    model::log(QStringLiteral("Tree build finished."));
}

void TSKEMForm::TreeViewDbChange()
{
    MemoTreeM->clear();
    MemoTreeT->clear();
    QTreeWidgetItem *item = TreeViewDb->currentItem();
    auto *object = item ? reinterpret_cast<TDbObj *>(item->data(0, ObjectRole).value<quintptr>()) : nullptr;
    // Group nodes hold a TGroupObj, which has no text to show here.
    if (object && !dynamic_cast<model::TGroupObj *>(object)) {
        auto *twin = reinterpret_cast<TDbObj *>(item->data(0, TwinRole).value<quintptr>());
        const QVariant stateValue = item->data(0, StateRole);
        const int state = stateValue.isValid() ? stateValue.toInt() : 1;
        try {
            // Equal objects show their initial create text; different ones show the full create
            // text, the one BuildDbTree compared, so that the difference can be seen.
            if (state == 1 || state == 3) {
                MemoTreeT->setPlainText(textWithDescription(object, state == 1));
                if (twin)
                    MemoTreeM->setPlainText(textWithDescription(twin, state == 1));
            } else if (state == 2) {
                MemoTreeM->setPlainText(textWithDescription(object, false));
            } else if (state == 4) {
                MemoTreeT->setPlainText(textWithDescription(object, false));
            }
        } catch (const std::exception &e) {
            showMessage(QString::fromLocal8Bit(e.what()));
        }
    }
    FDiffLines.clear();
    const QStringList m = MemoTreeM->toPlainText().split(QLatin1Char('\n'));
    const QStringList t = MemoTreeT->toPlainText().split(QLatin1Char('\n'));
    if (!MemoTreeM->toPlainText().isEmpty() && !MemoTreeT->toPlainText().isEmpty()
        && MemoTreeM->toPlainText() != MemoTreeT->toPlainText()) {
        const int common = int(std::min(m.size(), t.size()));
        for (int i = 0; i < common; ++i)
            if (m[i] != t[i])
                FDiffLines.insert(i);
        for (int i = common; i < int(std::max(m.size(), t.size())); ++i)
            FDiffLines.insert(i);
    }
    colourDiffLines();
}

void TSKEMForm::colourDiffLines()
{
    // The marks are extra selections, which leave the text itself untouched. Setting them replaces
    // the earlier ones, so an empty FDiffLines clears both panes.
    for (QPlainTextEdit *pane : {MemoTreeM, MemoTreeT}) {
        QList<QTextEdit::ExtraSelection> marks;
        for (int line : FDiffLines) {
            const QTextBlock block = pane->document()->findBlockByNumber(line);
            // A line beyond the end of the shorter pane has no block there and is marked only in
            // the longer one.
            if (!block.isValid())
                continue;
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(QColor(135, 206, 235));
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(block);
            marks << mark;
        }
        pane->setExtraSelections(marks);
    }
}

} // namespace skem::ui
