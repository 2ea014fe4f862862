/*
 * Turns the command line into TCliOptions and supplies the help text. ParseCliOptions declares
 * each option with CLI11 and rewrites a bare "--name=" so it carries an empty value. After
 * parsing, it applies its own checks on unknown arguments, --check with --verify, list names and
 * the --table-copy value. Each refusal returns false with a Russian message in error.
 */
#include "CliOptions.h"

#include <CLI/CLI.hpp>
#include <string_view>
#include <vector>

#include "KavriVersion.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri {
namespace {

// Sets the three list flags from comma-separated names, first clearing all three so only the named
// ones end up on. Empty names are skipped, so "from,,kol", a trailing comma or an empty text are
// accepted. The first unknown name returns false with error set, leaving on the flags named before
// it.
bool ParseLists(std::string_view text, TConversionInputs& inputs, std::string& error) {
  inputs.ListFrom = inputs.ListForma = inputs.ListKol = false;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    if (name == "from") {
      inputs.ListFrom = true;
    } else if (name == "forma") {
      inputs.ListForma = true;
    } else if (name == "kol") {
      inputs.ListKol = true;
    } else if (!name.empty()) {
      error = "неизвестный список \"" + std::string(name) + "\" (допустимы from, forma, kol)";
      return false;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return true;
}

// CLI11 names the option first in its message for a missing value
// ("--from: 1 required TEXT missing").
std::string OptionNamed(const CLI::ArgumentMismatch& e) {
  // Without a colon, find gives npos and the whole message is returned.
  const std::string message = e.what();
  return message.substr(0, message.find(':'));
}

}  // namespace

bool ParseCliOptions(int argc, const char* const* argv, TCliOptions& options, std::string& error) {
  CLI::App app("delmoconv2xto3x-cli", "delmoconv2xto3x-cli");
  // Our own help text and our own messages for what the parser refuses.
  app.set_help_flag();
  app.allow_extras();
  std::string lists;
  std::string password;
  app.add_flag("-h,--help", options.Help);
  app.add_flag("--replace-lists", options.ReplaceLists);
  app.add_flag("--check", options.Check);
  app.add_flag("--verify", options.Verify);
  app.add_flag("--partial", options.Partial);
  app.add_option("--log", options.LogFile)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // TakeLast: an option given twice keeps its last value instead of failing the parse.
  const auto last = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("--from", options.Inputs.PathFrom)->multi_option_policy(last);
  app.add_option("--images", options.Inputs.PathImg)->multi_option_policy(last);
  app.add_option("--to", options.Inputs.PathTo)->multi_option_policy(last);
  CLI::Option* listsOption = app.add_option("--lists", lists)->multi_option_policy(last);
  CLI::Option* passwordOption = app.add_option("--password", password)->multi_option_policy(last);
  app.add_option("--table-copy", options.TableCopy)->multi_option_policy(last);
  // "--lists=" gives the option an empty value, which CLI11 takes for none;
  // an empty argument after the option is a value to it.
  std::vector<std::string> args;
  // CLI11's vector form of parse takes the arguments in reverse order, so they are collected from
  // last to first, skipping argv[0].
  for (int i = argc - 1; i >= 1; --i) {
    const std::string_view arg = argv[i];
    // Only an argument of four or more characters that starts with "--" and whose sole '=' is its
    // last character is split. "--lists=" pushes "" then "--lists", which read forward is
    // "--lists" followed by an empty value.
    if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      args.emplace_back();
      args.emplace_back(arg.substr(0, arg.size() - 1));
    } else {
      args.emplace_back(arg);
    }
  }
  try {
    app.parse(args);
  } catch (const CLI::ArgumentMismatch& e) {
    // A missing value, as in a trailing "--from", is reported by the option's name alone.
    error = "параметру " + OptionNamed(e) + " нужно значение";
    return false;
  } catch (const CLI::ParseError& e) {
    error = "ошибка в параметрах: " + std::string(e.what());
    return false;
  }
  if (!app.remaining().empty()) {
    error = "неизвестный параметр " + app.remaining().front();
    return false;
  }
  if (options.Check && options.Verify) {
    error = "--check и --verify нельзя указать вместе";
    return false;
  }
  // Password is set only when the option appeared, so an empty "--password=" stays distinct from
  // no password.
  if (passwordOption->count() > 0) options.Password = password;
  // Without --lists, the list flags of Inputs keep the values they already had.
  if (listsOption->count() > 0 && !ParseLists(lists, options.Inputs, error)) return false;
  // An empty TableCopy means the option was not given, which is allowed here.
  if (!options.TableCopy.empty() && options.TableCopy != "installed" && options.TableCopy != "virtualstore") {
    error = "неизвестное значение --table-copy \"" + options.TableCopy + "\" (допустимы installed, virtualstore)";
    return false;
  }
  return true;
}

// Empty and already absolute folders come back unchanged. A relative one goes through
// AbsolutePath, then trailing delimiters are removed while the text is longer than its root as
// PathRootLength counts it.
std::string AbsoluteFolder(const std::string& folder) {
  if (folder.empty() || kerba::FsPath(folder).is_absolute()) return folder;
  std::string absolute = kerba::AbsolutePath(folder);
  while (absolute.size() > kerba::PathRootLength(absolute) && kerba::IsPathDelimiter(absolute.back()))
    absolute.pop_back();
  return absolute;
}

std::string CliUsageLine() {
  return "Использование: delmoconv2xto3x-cli --from КАТАЛОГ --images КАТАЛОГ --to КАТАЛОГ\n"
         "                              [--lists from,forma,kol] [--password ПАРОЛЬ]\n"
         "                              [--replace-lists] [--check | --verify] [--partial]\n"
         "                              [--log ФАЙЛ] [--help]\n";
}

// The full help: the synopsis, each option's meaning, where output goes, the exit codes and the
// version from kKavriVersion.
std::string CliUsage() {
  return CliUsageLine() +
         "\n"
         "Переносит каталог программы Kavri 2.x в пустой каталог программы Kavri 3.x,\n"
         "записывает изображения отдельными файлами JPEG и копирует списки.\n"
         "\n"
         "  --from КАТАЛОГ     каталог программы Kavri 2.x (с файлом Table/delmo2table.d)\n"
         "  --images КАТАЛОГ   каталог для сохранения изображений\n"
         "  --to КАТАЛОГ       каталог программы Kavri 3.x (с файлом Table/delmo3table.d)\n"
         "  --lists СПИСКИ     списки из spiski/ через запятую: from (источник поступления),\n"
         "                     forma (форма поступления), kol (коллекция)\n"
         "  --password ПАРОЛЬ  пароль защищённой таблицы; без него пароль спрашивается\n"
         "                     в терминале, если стандартный ввод - терминал\n"
         "  --replace-lists    заменять файлы списков, которые уже есть в Kavri 3.x\n"
         "  --table-copy КАКУЮ installed или virtualstore: какой файл таблицы взять, если\n"
         "                     Kavri стоит в Program Files и у таблицы есть копия Windows\n"
         "                     в %LOCALAPPDATA%\\VirtualStore (без ключа перенос не начнётся)\n"
         "  --check            только проверить: прочитать обе таблицы, выполнить все\n"
         "                     проверки конвертации и просмотреть каждую запись, ничего\n"
         "                     не записывая (кроме журнала)\n"
         "  --verify           сверка уже выполненной конвертации: новая таблица и файлы\n"
         "                     изображений читаются с диска и сравниваются со старой\n"
         "                     таблицей (после конвертации сверка выполняется сама)\n"
         "  --partial          если таблица delmo2table.d повреждена, перенести записи,\n"
         "                     которые удаётся прочитать (файл delmo2table.d не меняется)\n"
         "  --log ФАЙЛ         куда записать журнал; по умолчанию\n"
         "                     Kavri3/Log/delmoconv2xto3x-ГГГГ-ММ-ДД-ЧЧММ.log\n"
         "  --help             показать эту справку\n"
         "\n"
         "Журнал выводится в стандартный вывод, сообщения и ошибки - в стандартный\n"
         "поток ошибок. Ctrl-C останавливает конвертацию: таблица delmo3table.d\n"
         "остаётся прежней, журнал называет уже записанные файлы изображений.\n"
         "\n"
         "Код завершения: 0 - работа завершена (проверка или сверка ничего не нашла),\n"
         "1 - параметры или каталоги не приняты (проверка: конвертация будет отказана),\n"
         "2 - остановлено ошибкой, 3 - сверка нашла расхождения, 4 - проверка или сверка\n"
         "нашла только предупреждения, 130 - остановлено по Ctrl-C.\n"
         "\n"
         "Версия " + std::string(kKavriVersion) + ".\n";
}

}  // namespace kavri
