#pragma once
// Identity tests on sequences: "the very object", not an equal one.
// Elements that are pointers or shared pointers compare by the object they
// point to; plain values compare by the address of the element itself.
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace ArrayIdentity {
template <class T>
const void *identityOf(T *p) { return p; }
template <class T>
const void *identityOf(const std::shared_ptr<T> &p) { return p.get(); }
template <class T>
const void *identityOf(const T &value) { return &value; }
}

// True when `object` is, as the same instance, an element of `array`.
template <class Array, class T>
bool containsObjectIdenticalTo(const Array &array, const T &object)
{
    const void *id = ArrayIdentity::identityOf(object);
    for (const auto &element : array) {
        if (ArrayIdentity::identityOf(element) == id)
            return true;
    }
    return false;
}

// True when some element of `objects` is, as the same instance, an element of `array`.
template <class Array, class Collection>
bool containsAnyObjectsIdenticalTo(const Array &array, const Collection &objects)
{
    for (const auto &object : objects) {
        if (containsObjectIdenticalTo(array, object))
            return true;
    }
    return false;
}

// For each element of `objects` equal to an element of `array`, the index of
// the first equal element; ascending, without repeats.
template <class Array, class Collection>
std::vector<int> indexesOfObjects(const Array &array, const Collection &objects)
{
    std::set<int> found;
    for (const auto &object : objects) {
        int i = 0;
        for (const auto &element : array) {
            if (element == object) {
                found.insert(i);
                break;
            }
            ++i;
        }
    }
    return std::vector<int>(found.begin(), found.end());
}
