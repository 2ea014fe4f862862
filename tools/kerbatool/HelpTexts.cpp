/*
 * Holds the --help texts of kerbatool and its commands as raw string literals, declared extern in
 * HelpTexts.h. Each command hands its text to ParseCommandLine: RunFind passes kFindHelp and
 * RunInfo passes kInfoHelp, and both return 0 at once when ParseCommandLine returns false. The
 * texts are not generated from the option tables (the kSpecs arrays) or from the exit codes. A
 * change to a command's options or behavior therefore needs the matching text here changed by
 * hand.
 */
#include "HelpTexts.h"

namespace kerba::tool {

// The raw literal's delimiter is empty, so a text must not contain a closing parenthesis directly
// followed by a double quote, or the literal ends early. Each literal starts right after R"( with
// the Usage line and keeps every newline as written. The password order described here matches
// what GivenPassword(parsed, env) is asked for in both RunFind and RunInfo. Status 3 applies only
// to find.
const char* const kToolHelp = R"(Usage: kerbatool COMMAND [ARGUMENTS]

Looks into, creates and repairs table files of the KerbaDB Engine v5.10.

Commands:
  info FILE          the image type, record count, fields and annotation of a table
  dump FILE          the records of a table as JSON Lines
  find FILE          the record a search finds (Locate), or all a filter finds
  create FILE        a new table from a JSON schema and JSON Lines records
  passwd FILE        sets, changes or removes the password of a table
  salvage FILE OUT   copies what a damaged table still holds into a new table

Run 'kerbatool COMMAND --help' for the options of a command.

Passwords: a protected table is opened with the password given by --password,
else with the one in the environment variable KERBATOOL_PASSWORD, else the
password is asked for on the terminal (without echo) when standard input is
a terminal. Passwords, texts and file contents are UTF-8 here; tables hold
code page 1251, and the conversion happens on the way in and out.

Exit status: 0 success, 1 the table or a file could not be read or written
(or a filter the engine refuses), 2 wrong usage, 3 find found no record.
)";

// The column list mirrors the header row PrintInfo builds: #, Qualifier, Name, Kind, Size, Width,
// Default, Extra. The slot width shown is FileSlotWidth's value: 4 for a String and 8 for the BLOB
// kinds as the file declares them, not their width in memory. The options match info's kSpecs,
// password and schema. With --schema, RunInfo prints SchemaJson of the fields instead of the
// table.
const char* const kInfoHelp = R"(Usage: kerbatool info FILE [--password PW] [--schema]

Shows what a table file holds:
  image type      S (unprotected) or P (protected by a password)
  records         the number of records
  fields          for each field: qualifier, name, kind, size, slot width,
                  default text and extra text
  annotation      the table's annotation text

Options:
  --password PW   the password of a protected table (else KERBATOOL_PASSWORD,
                  else a prompt on the terminal)
  --schema        print the fields as a JSON schema for 'kerbatool create'
                  instead
  -h, --help      this text
)";

// The value forms listed here are the ones FieldJson.h states for AppendFieldJson. The infinity
// form follows AppendJsonDouble, which writes 1e999 and -1e999; JsonNumberToDouble reads "1e999"
// back as infinity through its out-of-range branch, so those values survive dump and create. A
// Boolean false and an empty slot both print as null. The two exceptions named in the text are the
// only stated cases where dump, create and dump again differ.
const char* const kDumpHelp = R"(Usage: kerbatool dump FILE [--password PW] [--index FIELDS] [--descending]
                      [--ignore-case-order] [--filter TEXT] [--filter-ignore-case]

Prints the records of a table as JSON Lines: one object per record, in the
table's order (a table with an AutoInc field comes sorted by it), with the
field names as keys and the values as follows:
  empty slot                        null (a String of length 0 is "")
  SmallInt, Integer, Int64, AutoInc numbers
  Boolean                           true (false is an empty slot: null)
  Double, Currency                  numbers that read back to the same double
                                    (infinities as 1e999 and -1e999)
  Date                              "YYYY-MM-DD"
  Time                              "HH:MM:SS.mmm"
  DateTime                          "YYYY-MM-DDTHH:MM:SS.mmm"
                                    (a date outside 0001-01-01..9999-12-31 or a
                                    time outside one day: its plain number)
  SmallStr, String, Memo, FmtMemo   texts (code page 1251 shown as UTF-8)
  BLOB, Graphic                     {"base64": "..."}

'kerbatool create' reads these lines back into the same records, except two
values that only foreign or hand-made tables hold: a String stored with
length 0 (dumped as "", created as an empty slot, so dumped again as null)
and -0 in a Double or Currency (dumped as -0, created as an empty slot, so
dumped again as null).

With the options below the records come as the table's view shows them:
--index orders the view by the fields named (IndexFieldNames), --filter keeps
the records for which the condition holds (the Filter text, with Filtered
on), for example
  kerbatool dump t.d --index "Title;RegN" --filter "Kol > 5 and Title like 'ваза*'"
(conditions joined by "and"; a field name in Cyrillic letters is quoted:
"'Имя' = 'Ваза'").
Dates, times and numbers in a filter are written as the dump writes them,
whatever the locale: "DReg >= '1990-02-02'", "Seen < '2001-05-03T12:30:00.000'",
"At = '12:30:00.000'", "Price > 2.5". A constant that does not read as its
field's kind (a date in another form, a text where a number belongs) ends with
a message and status 1.
The texts given here are UTF-8 and must stay within code page 1251; a filter
the engine cannot use (it does not parse, names a missing field, compares
fields of kinds that do not compare) ends with the engine's message and
status 1.

Options:
  --password PW          the password of a protected table (else
                         KERBATOOL_PASSWORD, else a prompt on the terminal)
  --index FIELDS         order by these fields, separated by ";"
  --descending           with --index: in descending order
  --ignore-case-order    with --index: texts ordered ignoring letter case
  --filter TEXT          only the records for which the condition holds
  --filter-ignore-case   with --filter: texts compared ignoring letter case
  -h, --help             this text
)";

// The two usage forms follow the checks in RunFind. --all requires --filter and rejects --keys,
// --values, --ignore-case and --partial. Without --all, both --keys and --values are required.
// Bare null versus a list follows KeyValues: "null" is not a list, so its single value is returned
// unwrapped as TVariant::Null. '[null]' stays an array of one null element. The value count must
// equal the number of ";"-separated key names, or usage fails. A date key given as a plain number
// reaches DateValue like a text does.
const char* const kFindHelp = R"(Usage: kerbatool find FILE --keys FIELDS --values JSON [--ignore-case] [--partial]
                      [--password PW] [--index FIELDS] [--descending]
                      [--ignore-case-order] [--filter TEXT] [--filter-ignore-case]
       kerbatool find FILE --all --filter TEXT [--filter-ignore-case]
                      [--password PW] [--index FIELDS] [--descending]
                      [--ignore-case-order]

Searches a table's view (see 'kerbatool dump --help' for --index and
--filter) and prints what it finds as one JSON line per record, in the form
'kerbatool dump' prints.

The first form finds the first record whose key fields hold the key values
(Locate) and prints it. --keys names the key fields, separated by ";";
--values gives their values as JSON: one value for one key field, else a list
with one value per key field, each a number, a text, true, false or null.
Values for Date, Time and DateTime fields are written as the dump writes them
("2001-05-03", "12:30:00.000", "2001-05-03T12:30:00.000"), for example
  kerbatool find t.d --keys "Title;DReg" --values '["Ваза", "2001-05-03"]'
A bare null searches for nothing (no record is found); null in a list
searches for an empty field ('[null]', '["Ваза", null]'), and "" for an
empty text: a blank text field or one stored with length 0.

The second form, --all, prints every record that the filter condition finds,
in the view's order, one after the other (FindFirst, then FindNext), without
making the filter the view's own.

Texts given here are UTF-8 and must stay within code page 1251.

Options:
  --keys FIELDS          the key fields of the search
  --values JSON          their values
  --ignore-case          texts match ignoring letter case
  --partial              a text matches a field that starts with it
  --all                  every record --filter finds
  --password PW          the password of a protected table (else
                         KERBATOOL_PASSWORD, else a prompt on the terminal)
  --index FIELDS         order the view by these fields, separated by ";"
  --descending           with --index: in descending order
  --ignore-case-order    with --index: texts ordered ignoring letter case
  --filter TEXT          the filter condition (the view's own; with --all,
                         the condition searched for)
  --filter-ignore-case   with --filter: texts compared ignoring letter case
  -h, --help             this text

Exit status: 0 a record was found, 3 no record was found (nothing is
printed), 1 the table could not be read or the engine refused the filter or
the search (its message on standard error), 2 wrong usage.
)";

// The schema form described here is the one info --schema prints through SchemaJson, so a table's
// schema can be taken from info and fed back to create. The record form refers to the dump's value
// forms in kDumpHelp. A change to either form should keep the three texts in step.
const char* const kCreateHelp = R"(Usage: kerbatool create FILE --schema SCHEMA.json [--records RECORDS.jsonl]
                        [--password PW] [--annotation TEXT] [--force]

Writes a new table file.

SCHEMA.json is a JSON list of fields, in table order:
  [{"name": "RegN", "kind": "AutoInc"},
   {"name": "Title", "kind": "String", "size": 200},
   {"name": "Code", "kind": "SmallStr", "size": 10, "default": "X", "extra": ""}]
  name       the field name (no spaces; stored as code page 1251)
  kind       SmallInt, Integer, Int64, Boolean, Double, Currency, Date, Time,
             DateTime, AutoInc, SmallStr, String, BLOB, Memo, FmtMemo, Graphic
  size       SmallStr: its length, 0 to 35 (required); String: its declared
             length (default 100); other kinds: none
  default    the default text for new records (optional)
  extra      the extra text (optional)
  qualifier  the text before the name in the file (optional, "XXX")

RECORDS.jsonl holds one JSON object per line in the form 'kerbatool dump'
prints, field name to value; missing fields are empty; "-" reads standard
input. An AutoInc field that a record leaves out is numbered by the table;
a value given is kept. So dump, create and dump again give the same lines.

Options:
  --schema FILE       the schema (required)
  --records FILE      the records (default: none)
  --password PW       protect the table with this password (else
                      KERBATOOL_PASSWORD when it is set; default: unprotected)
  --annotation TEXT   the table's annotation
  --force             replace FILE when it exists
  -h, --help          this text
)";

// The limits stated for a new password (not empty, within code page 1251, at most 255 characters)
// and the replacement through a temporary file are promises made to the user by this text. They
// have to stay true of the passwd command whenever it changes. The old-password order here is the
// same as in kToolHelp, but it names --old instead of --password.
const char* const kPasswdHelp = R"(Usage: kerbatool passwd FILE [--old PW] [--new PW | --remove]

Sets, changes or removes the password of a table. The table is written anew
under the new password (without one after --remove), through a temporary
file that replaces FILE only once it is complete; a symbolic link is followed
to the table it names. A damaged table is refused (see 'kerbatool salvage').

The old password, needed only when the table is protected, comes from --old,
else from the environment variable KERBATOOL_PASSWORD, else from a prompt on
the terminal (without echo) when standard input is a terminal. The new one
comes from --new, else from a prompt on the terminal that asks for it twice.
Passwords are UTF-8 here and are stored in code page 1251, so a table
protected with a Russian password opens on Windows with the same word. A new
password must not be empty (use --remove), must stay within code page 1251
and may have at most 255 characters. Passwords are never printed; options
are visible to other users of the machine, the prompt is not.

Options:
  --old PW      the table's current password
  --new PW      the new password
  --remove      take the password away: the table is written unprotected
  -h, --help    this text
)";

// Unlike create, salvage reports status 0 even when records were lost. A caller cannot tell a
// partial salvage from a full one by the status alone; only the report on standard output shows
// how many records were kept. The options listed, password and force, are the whole option set
// this text promises.
const char* const kSalvageHelp = R"(Usage: kerbatool salvage FILE OUT [--password PW] [--force]

Reads the damaged table FILE as far as it can be read, says why reading
stopped (the engine's reason, such as "Unexpected end of buffer") and how many
records were kept, and writes those records to OUT, a new and valid table
with the same fields and annotation. FILE itself is never written: an OUT
that is FILE under any name (another path, a link) is refused. A protected
table is salvaged under the same password. The report goes to standard
output; the status is 0 once OUT is written and reads back, also when records
were lost.

Options:
  --password PW   the password of a protected table (else KERBATOOL_PASSWORD,
                  else a prompt on the terminal)
  --force         replace OUT when it exists
  -h, --help      this text
)";

}  // namespace kerba::tool
