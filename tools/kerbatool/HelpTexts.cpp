#include "HelpTexts.h"

namespace kerba::tool {

const char* const kToolHelp = R"(Usage: kerbatool COMMAND [ARGUMENTS]

Looks into and creates table files of the KerbaDB Engine v5.10.

Commands:
  info FILE      the image type, record count, fields and annotation of a table
  dump FILE      the records of a table as JSON Lines
  create FILE    a new table from a JSON schema and JSON Lines records

Run 'kerbatool COMMAND --help' for the options of a command.

Passwords: a protected table is opened with the password given by --password,
else with the one in the environment variable KERBATOOL_PASSWORD, else the
password is asked for on the terminal (without echo) when standard input is
a terminal. Passwords, texts and file contents are UTF-8 here; tables hold
code page 1251, and the conversion happens on the way in and out.

Exit status: 0 success, 1 the table or a file could not be read or written,
2 wrong usage.
)";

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

const char* const kDumpHelp = R"(Usage: kerbatool dump FILE [--password PW]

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

Options:
  --password PW   the password of a protected table (else KERBATOOL_PASSWORD,
                  else a prompt on the terminal)
  -h, --help      this text
)";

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

}  // namespace kerba::tool
