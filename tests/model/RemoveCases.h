#pragma once
// Removing each position of short chains of leaves, by id: the chain before, the index
// removed and the chain left. Removing directly and removing as an undoable step must agree.

#include <vector>

struct RemoveCase
{
    std::vector<int> before;
    int at;
    std::vector<int> after;
};

inline std::vector<RemoveCase> const& RemoveCases()
{
    static std::vector<RemoveCase> const cases = {
        {{1}, 0, {}},
        {{1, 2, 3}, 0, {2, 3}},
        {{1, 2, 3}, 1, {1, 3}},
        {{1, 2, 3}, 2, {1, 2}},
    };
    return cases;
}
