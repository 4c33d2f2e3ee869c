# Writes OUTPUT: a C++ file holding each of the protocol table's files (FILES, a ;-list of
# paths parted by |, in order) as a string view, so the program carries its table and reads no file.
string(REPLACE "|" ";" FILES "${FILES}")
set(body "")
foreach(path IN LISTS FILES)
    file(READ "${path}" text)
    string(FIND "${text}" ")tavrel_irp\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${path} holds the text that ends the embedded string")
    endif()
    get_filename_component(name "${path}" NAME)
    string(APPEND body "    {\"${name}\", R\"tavrel_irp(${text})tavrel_irp\"},\n")
endforeach()
file(WRITE "${OUTPUT}.new"
"// Made by cmake/EmbedTable.cmake from protocols/table/*.irp; edit those files instead.
#include \"protocols/Table.h\"

namespace tavrel::protocols {

namespace {

constexpr TableFile kFiles[] = {
${body}};

} // namespace

std::span<const TableFile> tableFiles()
{
    return kFiles;
}

} // namespace tavrel::protocols
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
