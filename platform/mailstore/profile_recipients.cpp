/*
 * Keeps each item's recipients as rows of the recipients table keyed by item and a position, so a
 * list reads back in the order it was written. The Impl helpers insert from a given starting
 * position, read ordered by position, and replace a list by deleting every row of the item and
 * inserting afresh from position 1. The public methods wrap these in Run; the writing ones also
 * open a write transaction, require the item to exist and commit. AddRecipient appends after the
 * highest position in use.
 */
#include "platform/mailstore/profile_impl.h"

namespace mailstore {

// Positions count up from first, one per row. Since (item_id, pos) is the table's primary key, a
// starting position that the item already uses makes the insert throw. An empty vector writes
// nothing.
void Profile::Impl::InsertRecipients(Id item, const std::vector<RecipientRow>& recipients,
                                     int first) {
    int pos = first;
    for (const auto& r : recipients) {
        auto& s = Stmt(
            "INSERT INTO recipients (item_id, pos, name, address, address_type, type, entry)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, static_cast<int64_t>(item));
        s.bind(2, pos++);
        s.bind(3, r.name);
        s.bind(4, r.address);
        s.bind(5, r.addressType);
        s.bind(6, r.type);
        BindOptional(s, 7, r.entry);
        s.exec();
    }
}

std::vector<RecipientRow> Profile::Impl::Recipients(Id item) {
    std::vector<RecipientRow> out;
    auto& s = Stmt(
        "SELECT name, address, address_type, type, entry FROM recipients WHERE item_id=?"
        " ORDER BY pos");
    s.bind(1, static_cast<int64_t>(item));
    while (s.executeStep()) {
        out.push_back({s.getColumn(0).getString(), s.getColumn(1).getString(),
                       s.getColumn(2).getString(), s.getColumn(3).getInt(),
                       OptionalId(s.getColumn(4))});
    }
    return out;
}

// The delete has to come first: the new rows take positions 1 to n, which would collide with any
// old row of the item.
void Profile::Impl::ReplaceRecipients(Id item, const std::vector<RecipientRow>& recipients) {
    auto& d = Stmt("DELETE FROM recipients WHERE item_id=?");
    d.bind(1, static_cast<int64_t>(item));
    d.exec();
    InsertRecipients(item, recipients, 1);
}

std::vector<RecipientRow> Profile::Recipients(Id item) {
    return impl_->Run([&] { return impl_->Recipients(item); });
}

void Profile::SetRecipients(Id item, const std::vector<RecipientRow>& recipients) {
    impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        impl_->RequireItem(item);
        impl_->ReplaceRecipients(item, recipients);
        impl_->Commit(tx);
        return 0;
    });
}

void Profile::AddRecipient(Id item, const RecipientRow& recipient) {
    impl_->Run([&] {
        Impl::WriteTransaction tx(*impl_);
        impl_->RequireItem(item);
        // coalesce turns the NULL max of an item with no recipients into 0, so the first recipient
        // gets position 1. Gaps are kept: for positions 1, 2 and 5 the next is 6.
        auto& m = impl_->Stmt("SELECT coalesce(max(pos), 0) FROM recipients WHERE item_id=?");
        m.bind(1, static_cast<int64_t>(item));
        m.executeStep();
        int next = m.getColumn(0).getInt() + 1;
        impl_->InsertRecipients(item, {recipient}, next);
        impl_->Commit(tx);
        return 0;
    });
}

}  // namespace mailstore
