#pragma once

#include <QUuid>

// Which cards of a pile a column view draws while one card makes its entrance.
struct EntranceSplit {
    enum class Kind { allExcept, only };
    Kind kind = Kind::allExcept;
    QUuid id;

    static EntranceSplit allExcept(const QUuid& id) { return {Kind::allExcept, id}; }
    static EntranceSplit only(const QUuid& id) { return {Kind::only, id}; }

    bool shows(const QUuid& card) const { return (card == id) == (kind == Kind::only); }
};
