#pragma once
// Sorting rows that all compare by a text of their own (XListRow::SortText), the way a
// list of string rows sorts: the texts are gathered once into one array, each with its
// first sixteen bytes folded to lower case as two numbers, and that array is sorted. Most
// comparisons then end on those numbers, in memory next to each other, instead of
// reaching each row and its text through three pointers; the order is exactly the rows'
// own (case-blind, as the rows compare, and stable).

#include <cstdint>
#include <vector>

class XListRow;

// Sorts rows by their SortText of the field, descending when flip, and returns true; false,
// with the rows untouched, when some row does not compare by a text.
bool SortRowsByText(std::vector<XListRow*>& rows, int32_t field, bool flip);
