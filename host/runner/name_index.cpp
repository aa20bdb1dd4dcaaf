/*
 * Files objects under their names in tree order, the order that N counts in, and tries the NAME#N
 * form only when no object carries the whole text as its name.
 */
#include "name_index.h"

#include "int_text.h"

NameIndex::NameIndex(const BaseDocument& doc)
{
    Add(doc.GetFirstObject());
}

void NameIndex::Add(BaseObject* first)
{
    for (BaseObject* op = first; op; op = op->GetNext())
    {
        // Added before its children, and they before its next sibling; this order decides what #N
        // picks.
        objects_[op->GetName().ToUtf8()].push_back(op);
        Add(op->GetDown());
    }
}

BaseObject* NameIndex::FindUnique(const std::string& name, std::string& problem) const
{
    const auto it = objects_.find(name);
    if (it == objects_.end())
    {
        if (BaseObject* numbered = FindNumbered(name, problem))
            return numbered;
        // FindNumbered's own reason, that N is too high, is kept. problem must come in empty for
        // this test to work.
        if (problem.empty())
            problem = "no object is named \"" + name + "\"";
        return nullptr;
    }
    if (it->second.size() > 1)
    {
        problem = std::to_string(it->second.size()) + " objects are named \"" + name +
                  "\"; name one of them as \"" + name + "#N\", the N-th in tree order";
        return nullptr;
    }
    return it->second.front();
}

BaseObject* NameIndex::FindNumbered(const std::string& name, std::string& problem) const
{
    // The last mark counts: "A#2#1" is the first object named "A#2".
    const std::size_t mark = name.rfind('#');
    Int32 n = 0;
    if (mark == std::string::npos || !ParseInt32(std::string_view(name).substr(mark + 1), n) ||
        n < 1)
        return nullptr;
    const std::string base = name.substr(0, mark);
    const auto it = objects_.find(base);
    const std::size_t count = it == objects_.end() ? 0 : it->second.size();
    // With two objects named "Cube", "Cube#2" takes index 1 and "Cube#3" is refused.
    if (static_cast<std::size_t>(n) > count)
    {
        problem =
            "no object is named \"" + name + "\", and " +
            (count == 1 ? std::string("1 object is") : std::to_string(count) + " objects are") +
            " named \"" + base + "\"";
        return nullptr;
    }
    return it->second[static_cast<std::size_t>(n) - 1];
}
