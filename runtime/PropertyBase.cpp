/*
 * Builds the text from get() on each call, so it follows the current value.
 */
#include "runtime/PropertyBase.h"

XString PropertyBase::toString()
{
    return XString() + get().toString();
}
