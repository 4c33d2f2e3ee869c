// The IRP text read into a Tree. The grammar, as the published notation gives it:
//   protocol    = generalspec bitspec? irstream definitions* parameterspecs?
//   generalspec = '{' item (',' item)* '}'    item: 38.4k | 564 | 32p | msb | lsb | 33%
//   bitspec     = '<' bare ('|' bare)* '>'     bare: item (',' item)* or nothing
//   irstream    = '(' bare ')' ('*' | '+' | N | N '+')?
//   item        = duration | '-'duration | '^'duration | bitfield | name '=' expr
//               | bitspec? irstream | '[' bare ']' '[' bare ']' ('[' bare ']')?
//   duration    = (number | name) ('u' | 'm' | 'p')?
//   bitfield    = '~'? primary ':' '-'? primary (':' primary)? | primary '::' primary
//   definitions = '{' name '=' expr (',' name '=' expr)* '}'
//   parameterspecs = '[' name '@'? ':' number '..' number ('=' expr)? (',' ...)* ']'
// Expressions bind as in C, with `**` above the products and `#` (the count of one bits) among
// the unary operators; `~`, `#`, `!` and `-` apply to what follows them.
#include "protocols/irp/IrpTree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace tavrel::irp {

namespace {

struct Failure {};

class Parser {
public:
    explicit Parser(std::string_view text)
        : text_(text)
    {
        tree_ = std::make_unique<Tree>();
    }

    std::unique_ptr<Tree> run()
    {
        generalSpec();
        skip();
        int bitspec = -1;
        if (peek() == '<')
            bitspec = bitSpec();
        skip();
        if (peek() != '(')
            fail("expected '(' to begin the IR stream");
        tree_->bitspec = bitspec;
        tree_->root = irStream();
        for (;;) {
            skip();
            if (peek() == '{')
                definitions();
            else
                break;
        }
        if (peek() == '[')
            parameterSpecs();
        skip();
        if (pos_ < text_.size())
            fail("expected the end of the protocol");
        resolve();
        return std::move(tree_);
    }

    ParseError error;

private:
    // --- Characters ------------------------------------------------------------------------

    char peek(std::size_t ahead = 0) const
    {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    void skip()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '/' && peek(1) == '*') {
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos)
                    fail("expected '*/' to end the comment");
                pos_ = end + 2;
            } else if (c == '/' && peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    bool eat(char c)
    {
        skip();
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }

    void expect(char c, const char* what)
    {
        if (!eat(c))
            fail(std::string("expected ") + what);
    }

    [[noreturn]] void fail(std::string message) { failAt(pos_, std::move(message)); }

    [[noreturn]] void failAt(std::size_t at, std::string message)
    {
        at = std::min(at, text_.size());
        error.offset = at;
        error.line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < at; ++i)
            if (text_[i] == '\n') {
                ++error.line;
                lineStart = i + 1;
            }
        error.column = at - lineStart + 1;
        if (at < text_.size())
            message += std::string(" but found '") + text_[at] + "'";
        else
            message += " but the text ends";
        error.message = std::move(message);
        throw Failure{};
    }

    static bool isNameStart(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }
    static bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string name()
    {
        skip();
        if (!isNameStart(peek()))
            fail("expected a name");
        const std::size_t start = pos_;
        while (isNameChar(peek()))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // A whole number: decimal, 0x hexadecimal or 0b binary.
    std::int64_t integer()
    {
        skip();
        if (!isDigit(peek()))
            fail("expected a number");
        int base = 10;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
        } else if (peek() == '0' && (peek(1) == 'b' || peek(1) == 'B')) {
            base = 2;
            pos_ += 2;
        }
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        const char* first = text_.data() + pos_;
        const char* last = text_.data() + text_.size();
        const auto [end, status] = std::from_chars(first, last, value, base);
        if (end == first)
            fail("expected digits");
        if (status != std::errc{} ||
            value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            failAt(start, "expected a number below 2^63");
        pos_ += static_cast<std::size_t>(end - first);
        if (isNameChar(peek()))
            fail("expected a number's end");
        return static_cast<std::int64_t>(value);
    }

    // A number that may have a fraction: 38.4, 0.5, 564.
    double decimal()
    {
        skip();
        if (!isDigit(peek()) && !(peek() == '.' && isDigit(peek(1))))
            fail("expected a number");
        const std::size_t start = pos_;
        while (isDigit(peek()))
            ++pos_;
        if (peek() == '.' && isDigit(peek(1))) {
            ++pos_;
            while (isDigit(peek()))
                ++pos_;
        }
        double value = 0;
        const auto [end, status] =
            std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (status != std::errc{} || end != text_.data() + pos_ || !std::isfinite(value) ||
            value > 1e12)
            failAt(start, "expected a number below 10^12");
        return value;
    }

    // --- General spec ----------------------------------------------------------------------

    void generalSpec()
    {
        expect('{', "'{' to begin the general spec");
        bool unitGiven = false;
        double unit = 1;
        bool unitPeriods = false;
        skip();
        if (peek() != '}')
            do {
                skip();
                if (isNameStart(peek())) {
                    const std::size_t at = pos_;
                    const std::string word = name();
                    if (word == "msb")
                        tree_->msbFirst = true;
                    else if (word == "lsb")
                        tree_->msbFirst = false;
                    else
                        failAt(at, "expected msb, lsb, a carrier, a unit or a duty cycle");
                    continue;
                }
                const std::size_t at = pos_;
                const double value = decimal();
                if (peek() == 'k') {
                    ++pos_;
                    tree_->carrierHz = value * 1000;
                } else if (peek() == '%') {
                    ++pos_;
                    if (value < 1 || value > 99)
                        failAt(at, "expected a duty cycle of 1% to 99%");
                    tree_->dutyPercent = static_cast<std::uint8_t>(std::lround(value));
                } else {
                    if (unitGiven)
                        failAt(at, "expected one unit only");
                    unitGiven = true;
                    unit = value;
                    if (peek() == 'p') {
                        ++pos_;
                        unitPeriods = true;
                    } else if (peek() == 'u') {
                        ++pos_;
                    }
                }
                if (isNameChar(peek()))
                    fail("expected ',' or '}'");
            } while (eat(','));
        expect('}', "',' or '}' to end the general spec");
        tree_->unitInPeriods = unitPeriods;
        if (unitPeriods) {
            if (tree_->carrierHz <= 0)
                fail("a unit in carrier periods needs a carrier; expected one");
            tree_->unitMicros = unit * 1e6 / tree_->carrierHz;
        } else {
            tree_->unitMicros = unit;
        }
    }

    // --- Bit specs and streams -------------------------------------------------------------

    struct Depth {
        explicit Depth(Parser& p)
            : parser(p)
        {
            if (++parser.depth_ > kMaxDepth)
                parser.fail("expected less deeply nested streams or expressions");
        }
        ~Depth() { --parser.depth_; }
        Parser& parser;
    };

    int bitSpec()
    {
        Depth depth(*this);
        expect('<', "'<'");
        BitSpec spec;
        do {
            spec.symbols.push_back(bareStream('|', '>'));
        } while (eat('|'));
        expect('>', "'|' or '>' to end the bit spec");
        if (spec.symbols.size() < 2)
            fail("expected a bit spec of at least two symbols");
        while ((std::size_t{1} << spec.bitsPerSymbol) < spec.symbols.size())
            ++spec.bitsPerSymbol;
        tree_->bitspecs.push_back(std::move(spec));
        return static_cast<int>(tree_->bitspecs.size() - 1);
    }

    // Items separated by commas up to (not including) one of the two closing characters.
    int bareStream(char close1, char close2)
    {
        Stream stream;
        skip();
        if (peek() != close1 && peek() != close2)
            do {
                stream.items.push_back(item());
            } while (eat(','));
        skip();
        if (peek() != close1 && peek() != close2)
            fail(std::string("expected ',' or '") + close2 + "'");
        tree_->streams.push_back(std::move(stream));
        return static_cast<int>(tree_->streams.size() - 1);
    }

    int irStream()
    {
        Depth depth(*this);
        expect('(', "'('");
        const int index = bareStream(')', ')');
        expect(')', "',' or ')'");
        Stream& stream = tree_->streams[static_cast<std::size_t>(index)];
        if (peek() == '*') {
            ++pos_;
            stream.count = 0;
            stream.repeating = true;
        } else if (peek() == '+') {
            ++pos_;
            stream.count = 1;
            stream.repeating = true;
        } else if (isDigit(peek())) {
            const std::size_t at = pos_;
            const std::int64_t count = integer();
            if (count > kMaxRepeat)
                failAt(at, "expected a repeat count up to 256");
            Stream& counted = tree_->streams[static_cast<std::size_t>(index)];
            counted.count = count;
            if (peek() == '+') {
                ++pos_;
                counted.repeating = true;
            }
        }
        return index;
    }

    Item item()
    {
        Depth depth(*this);
        skip();
        Item item;
        item.offset = pos_;
        const char c = peek();
        if (c == '-' || c == '^') {
            ++pos_;
            item.kind = c == '-' ? ItemKind::Gap : ItemKind::Extent;
            duration(item);
            return item;
        }
        if (c == '[') {
            item.kind = ItemKind::Variation;
            for (int i = 0; i < 3 && eat('['); ++i) {
                item.alternatives[i] = bareStream(']', ']');
                expect(']', "',' or ']'");
                skip();
            }
            if (item.alternatives[1] < 0)
                fail("expected a second '[' alternative");
            return item;
        }
        if (c == '<') {
            const int spec = bitSpec();
            skip();
            if (peek() != '(')
                fail("expected '(' after a bit spec");
            item.kind = ItemKind::Stream;
            item.stream = irStream();
            tree_->streams[static_cast<std::size_t>(item.stream)].bitspec = spec;
            return item;
        }
        if (c == '(') {
            // A bit field of a parenthesised expression, `(D^F):8`, or a stream.
            if (followedByColon(closingParenthesis(pos_))) {
                item.kind = ItemKind::Field;
                item.expr = fieldExpression();
                return item;
            }
            item.kind = ItemKind::Stream;
            item.stream = irStream();
            return item;
        }
        if (c == '~') {
            item.kind = ItemKind::Field;
            item.expr = fieldExpression();
            return item;
        }
        if (isNameStart(c)) {
            const std::size_t start = pos_;
            const std::string word = name();
            skip();
            if (peek() == '=' && peek(1) != '=') {
                ++pos_;
                item.kind = ItemKind::Assign;
                item.slot = slot(word, start);
                item.expr = expression();
                return item;
            }
            pos_ = start;
            if (followedByColon(start + word.size())) {
                item.kind = ItemKind::Field;
                item.expr = fieldExpression();
                return item;
            }
            item.kind = ItemKind::Flash;
            duration(item);
            return item;
        }
        if (isDigit(c) || c == '.') {
            // 0x1F and 0b101 are whole numbers, only ever a bit field's value.
            const std::size_t start = pos_;
            const bool prefixed =
                c == '0' && (peek(1) == 'x' || peek(1) == 'X' || peek(1) == 'b' || peek(1) == 'B');
            if (!prefixed)
                decimal();
            const bool field = prefixed || followedByColon(pos_);
            pos_ = start;
            if (field) {
                item.kind = ItemKind::Field;
                item.expr = fieldExpression();
                return item;
            }
            item.kind = ItemKind::Flash;
            duration(item);
            return item;
        }
        fail("expected a duration, a bit field, an assignment, a stream or a variation");
    }

    bool followedByColon(std::size_t at) const
    {
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t'))
            ++at;
        return at < text_.size() && text_[at] == ':';
    }

    // Where the parenthesis at `at` is closed (the text's end where it is not).
    std::size_t closingParenthesis(std::size_t at) const
    {
        int open = 0;
        for (; at < text_.size(); ++at) {
            if (text_[at] == '(')
                ++open;
            else if (text_[at] == ')' && --open == 0)
                return at + 1;
        }
        return at;
    }

    // A bit field as a stream item: the unary level, which holds bit fields.
    int fieldExpression()
    {
        const std::size_t at = pos_;
        const int field = unary();
        if (tree_->exprs[static_cast<std::size_t>(field)].op != Op::BitField)
            failAt(at, "expected a bit field");
        if (tree_->exprs[static_cast<std::size_t>(field)].infinite)
            failAt(at, "expected a bit field of finite width in a stream");
        return field;
    }

    void duration(Item& item)
    {
        skip();
        if (isNameStart(peek())) {
            const std::size_t at = pos_;
            item.expr = add({.op = Op::Name, .number = slot(name(), at)});
        } else if (peek() == '(') {
            ++pos_;
            item.expr = expression();
            expect(')', "')'");
        } else {
            item.literal = decimal();
        }
        switch (peek()) {
        case 'm':
            item.unit = Unit::Millis;
            ++pos_;
            break;
        case 'u':
            item.unit = Unit::Micros;
            ++pos_;
            break;
        case 'p':
            item.unit = Unit::Periods;
            ++pos_;
            break;
        default:
            break;
        }
        if (isNameChar(peek()))
            fail("expected a unit (u, m, p) or the duration's end");
        if (item.unit == Unit::Periods && tree_->carrierHz <= 0)
            failAt(item.offset, "a duration in carrier periods needs a carrier; expected one");
    }

    // --- Expressions -----------------------------------------------------------------------

    int add(Expr expr)
    {
        if (tree_->exprs.size() >= 65536)
            fail("expected a shorter protocol");
        tree_->exprs.push_back(expr);
        return static_cast<int>(tree_->exprs.size() - 1);
    }

    int binary(Op op, int a, int b) { return add({.op = op, .a = a, .b = b}); }

    int expression()
    {
        Depth depth(*this);
        const int condition = logicalOr();
        if (!eat('?'))
            return condition;
        // The ':' after the first choice ends it, where it is not in parentheses.
        const bool outer = inChoice_;
        inChoice_ = true;
        const int yes = expression();
        inChoice_ = outer;
        expect(':', "':' of a choice");
        const int no = expression();
        return add({.op = Op::Choice, .a = condition, .b = yes, .c = no});
    }

    int logicalOr()
    {
        int left = logicalAnd();
        for (;;) {
            skip();
            if (peek() == '|' && peek(1) == '|') {
                pos_ += 2;
                left = binary(Op::LogicalOr, left, logicalAnd());
            } else {
                return left;
            }
        }
    }

    int logicalAnd()
    {
        int left = bitOr();
        for (;;) {
            skip();
            if (peek() == '&' && peek(1) == '&') {
                pos_ += 2;
                left = binary(Op::LogicalAnd, left, bitOr());
            } else {
                return left;
            }
        }
    }

    int bitOr()
    {
        int left = bitXor();
        for (;;) {
            skip();
            if (peek() == '|' && peek(1) != '|') {
                ++pos_;
                left = binary(Op::Or, left, bitXor());
            } else {
                return left;
            }
        }
    }

    int bitXor()
    {
        int left = bitAnd();
        while (eat('^'))
            left = binary(Op::Xor, left, bitAnd());
        return left;
    }

    int bitAnd()
    {
        int left = equality();
        for (;;) {
            skip();
            if (peek() == '&' && peek(1) != '&') {
                ++pos_;
                left = binary(Op::And, left, equality());
            } else {
                return left;
            }
        }
    }

    int equality()
    {
        int left = comparison();
        for (;;) {
            skip();
            if ((peek() == '=' || peek() == '!') && peek(1) == '=') {
                const Op op = peek() == '=' ? Op::Equal : Op::NotEqual;
                pos_ += 2;
                left = binary(op, left, comparison());
            } else {
                return left;
            }
        }
    }

    int comparison()
    {
        int left = shift();
        for (;;) {
            skip();
            const char c = peek();
            if ((c == '<' || c == '>') && peek(1) != c) {
                const bool equal = peek(1) == '=';
                const Op op = c == '<' ? (equal ? Op::LessEqual : Op::Less)
                                       : (equal ? Op::GreaterEqual : Op::Greater);
                pos_ += equal ? 2 : 1;
                left = binary(op, left, shift());
            } else {
                return left;
            }
        }
    }

    int shift()
    {
        int left = additive();
        for (;;) {
            skip();
            const char c = peek();
            if ((c == '<' || c == '>') && peek(1) == c) {
                pos_ += 2;
                left = binary(c == '<' ? Op::ShiftLeft : Op::ShiftRight, left, additive());
            } else {
                return left;
            }
        }
    }

    int additive()
    {
        int left = multiplicative();
        for (;;) {
            skip();
            if (peek() == '+' || peek() == '-') {
                const Op op = peek() == '+' ? Op::Plus : Op::Minus;
                ++pos_;
                left = binary(op, left, multiplicative());
            } else {
                return left;
            }
        }
    }

    int multiplicative()
    {
        int left = power();
        for (;;) {
            skip();
            const char c = peek();
            if ((c == '*' && peek(1) != '*') || c == '/' || c == '%') {
                const Op op = c == '*' ? Op::Times : c == '/' ? Op::Divide : Op::Modulo;
                ++pos_;
                left = binary(op, left, power());
            } else {
                return left;
            }
        }
    }

    int power()
    {
        const int base = unary();
        skip();
        if (peek() == '*' && peek(1) == '*') {
            pos_ += 2;
            Depth depth(*this);
            return binary(Op::Power, base, power());
        }
        return base;
    }

    int unary()
    {
        Depth depth(*this);
        skip();
        const char c = peek();
        if (c == '-' || c == '#' || c == '!') {
            ++pos_;
            const int operand = unary();
            return add({.op = c == '-'   ? Op::Negate
                              : c == '#' ? Op::BitCount
                                         : Op::LogicalNot,
                        .a = operand});
        }
        if (c == '~') {
            ++pos_;
            const int operand = unary();
            Expr& inner = tree_->exprs[static_cast<std::size_t>(operand)];
            // `~F:8` complements F before its bits are taken.
            if (inner.op == Op::BitField && !inner.complement) {
                inner.complement = true;
                return operand;
            }
            return add({.op = Op::Not, .a = operand});
        }
        const int value = primary();
        skip();
        if (peek() != ':' || inChoice_)
            return value;
        ++pos_;
        Expr field{.op = Op::BitField, .a = value};
        if (peek() == ':') {
            ++pos_;
            field.infinite = true;
            field.c = primary();
            return add(field);
        }
        skip();
        if (peek() == '-') {
            ++pos_;
            field.reversed = true;
        }
        field.b = primary();
        skip();
        if (peek() == ':') {
            ++pos_;
            field.c = primary();
        }
        return add(field);
    }

    int primary()
    {
        skip();
        const char c = peek();
        if (c == '(') {
            ++pos_;
            const bool outer = inChoice_;
            inChoice_ = false;
            const int inner = expression();
            inChoice_ = outer;
            expect(')', "')'");
            return inner;
        }
        if (isNameStart(c)) {
            const std::size_t at = pos_;
            return add({.op = Op::Name, .number = slot(name(), at)});
        }
        if (isDigit(c))
            return add({.op = Op::Number, .number = integer()});
        fail("expected a number, a name or '('");
    }

    // --- Definitions and parameter specs ---------------------------------------------------

    void definitions()
    {
        expect('{', "'{'");
        do {
            const std::size_t at = (skip(), pos_);
            const std::string word = name();
            expect('=', "'=' of a definition");
            const int index = slot(word, at);
            Slot& s = tree_->slots[static_cast<std::size_t>(index)];
            if (s.definition >= 0)
                failAt(at, "expected one definition of \"" + word + "\"");
            const int value = expression();
            tree_->slots[static_cast<std::size_t>(index)].definition = value;
            tree_->slots[static_cast<std::size_t>(index)].kind = SlotKind::Definition;
        } while (eat(','));
        expect('}', "',' or '}' to end the definitions");
    }

    void parameterSpecs()
    {
        expect('[', "'['");
        haveSpecs_ = true;
        do {
            const std::size_t at = (skip(), pos_);
            ParameterSpec spec;
            spec.name = name();
            spec.memory = eat('@');
            expect(':', "':' before the parameter's range");
            spec.min = integer();
            skip();
            if (peek() != '.' || peek(1) != '.')
                fail("expected '..' of a range");
            pos_ += 2;
            spec.max = integer();
            if (spec.max < spec.min)
                failAt(at, "expected a range whose end is not below its start");
            int defaultExpr = -1;
            if (eat('=')) {
                const std::size_t from = (skip(), pos_);
                defaultExpr = expression();
                spec.hasDefault = true;
                spec.defaultText = std::string(text_.substr(from, pos_ - from));
                while (!spec.defaultText.empty() && spec.defaultText.back() == ' ')
                    spec.defaultText.pop_back();
            }
            const int index = slot(spec.name, at);
            Slot& s = tree_->slots[static_cast<std::size_t>(index)];
            if (s.parameter >= 0 || s.definition >= 0)
                failAt(at, "expected one spec and no definition of \"" + spec.name + "\"");
            s.kind = SlotKind::Parameter;
            s.parameter = static_cast<int>(tree_->parameters.size());
            tree_->parameters.push_back(std::move(spec));
            tree_->parameterSlots.push_back(index);
            tree_->parameterDefaults.push_back(defaultExpr);
        } while (eat(','));
        expect(']', "',' or ']' to end the parameter specs");
    }

    int slot(const std::string& word, std::size_t at)
    {
        if (const auto found = slots_.find(word); found != slots_.end())
            return found->second;
        if (tree_->slots.size() >= 1024)
            failAt(at, "expected fewer names");
        tree_->slots.push_back({.name = word});
        firstSeen_.push_back(at);
        const int index = static_cast<int>(tree_->slots.size() - 1);
        slots_.emplace(word, index);
        return index;
    }

    // --- After the text: names, the repeating part ------------------------------------------

    void resolve()
    {
        std::vector<bool> assigned(tree_->slots.size(), false);
        for (const Stream& stream : tree_->streams)
            for (const Item& item : stream.items)
                if (item.kind == ItemKind::Assign)
                    assigned[static_cast<std::size_t>(item.slot)] = true;
        for (std::size_t i = 0; i < tree_->slots.size(); ++i) {
            Slot& s = tree_->slots[i];
            if (s.kind != SlotKind::Variable || assigned[i])
                continue;
            if (haveSpecs_)
                failAt(firstSeen_[i], "unknown name \"" + s.name +
                                          "\": expected a parameter, a definition or an "
                                          "assigned name");
            // Without parameter specs every free name is a parameter of any value.
            s.kind = SlotKind::Parameter;
            s.parameter = static_cast<int>(tree_->parameters.size());
            ParameterSpec spec;
            spec.name = s.name;
            spec.max = std::numeric_limits<std::int64_t>::max();
            tree_->parameters.push_back(std::move(spec));
            tree_->parameterSlots.push_back(static_cast<int>(i));
            tree_->parameterDefaults.push_back(-1);
        }
        // Definitions that refer to themselves, through others or not, have no value.
        std::vector<int> state(tree_->slots.size(), 0);
        for (std::size_t i = 0; i < tree_->slots.size(); ++i)
            checkCycle(static_cast<int>(i), state, 0);

        double shortest = 0;
        for (const BitSpec& spec : tree_->bitspecs)
            for (const int symbol : spec.symbols)
                for (const Item& item : tree_->streams[static_cast<std::size_t>(symbol)].items)
                    if ((item.kind == ItemKind::Flash || item.kind == ItemKind::Gap) &&
                        item.expr < 0) {
                        const double micros = tree_->micros(item.literal, item.unit);
                        if (micros > 0 && (shortest == 0 || micros < shortest))
                            shortest = micros;
                    }
        tree_->shortestMicros = shortest;
        tree_->fieldMasks.assign(tree_->slots.size(), 0);
        for (const Stream& stream : tree_->streams)
            for (const Item& item : stream.items) {
                if (item.kind != ItemKind::Field || item.expr < 0)
                    continue;
                const Expr& e = tree_->exprs[static_cast<std::size_t>(item.expr)];
                const Expr& a = tree_->exprs[static_cast<std::size_t>(e.a)];
                if (a.op != Op::Name || a.number < 0)
                    continue;
                std::uint64_t mask = ~std::uint64_t{0};
                const Expr* w = e.b >= 0 ? &tree_->exprs[static_cast<std::size_t>(e.b)] : nullptr;
                const Expr* sh = e.c >= 0 ? &tree_->exprs[static_cast<std::size_t>(e.c)] : nullptr;
                if (!e.infinite && w != nullptr && w->op == Op::Number &&
                    (sh == nullptr || sh->op == Op::Number)) {
                    const std::int64_t width = w->number < 0 ? -w->number : w->number;
                    const std::int64_t shift = sh == nullptr ? 0 : sh->number;
                    if (width >= 0 && width < 64 && shift >= 0 && shift + width <= 64)
                        mask = ((std::uint64_t{1} << width) - 1) << shift;
                }
                tree_->fieldMasks[static_cast<std::size_t>(a.number)] |= mask;
            }
        // A parameter named in a field's width or shift that no field sends (Zenith's F:D).
        for (const Stream& stream : tree_->streams)
            for (const Item& item : stream.items) {
                if (item.kind != ItemKind::Field || item.expr < 0)
                    continue;
                const Expr& e = tree_->exprs[static_cast<std::size_t>(item.expr)];
                for (const int part : {e.b, e.c}) {
                    std::vector<int> names;
                    namesIn(part, names, 0);
                    for (const int n : names) {
                        const Slot& s = tree_->slots[static_cast<std::size_t>(n)];
                        if (s.kind == SlotKind::Parameter &&
                            tree_->fieldMasks[static_cast<std::size_t>(n)] == 0)
                            tree_->widthSlot = n;
                    }
                }
            }
        for (const BitSpec& spec : tree_->bitspecs)
            for (const int symbol : spec.symbols) {
                const auto& items = tree_->streams[static_cast<std::size_t>(symbol)].items;
                if (spec.symbols.size() > 2 || items.size() != 2 ||
                    items[0].kind != ItemKind::Flash || items[1].kind != ItemKind::Gap)
                    tree_->markSpaceSymbols = false;
            }

        int repeats = 0;
        markRepeat(tree_->root, repeats, 0);
        if (repeats > 1)
            failAt(text_.size(), "expected one repeating stream ('*' or '+') at most");
        tree_->hasRepeat = repeats == 1;
    }

    void checkCycle(int slotIndex, std::vector<int>& state, int depth)
    {
        const auto i = static_cast<std::size_t>(slotIndex);
        const Slot& s = tree_->slots[i];
        if (s.kind != SlotKind::Definition || state[i] == 2)
            return;
        if (state[i] == 1 || depth > kMaxDepth)
            failAt(firstSeen_[i], "definition of \"" + s.name + "\" refers to itself");
        state[i] = 1;
        std::vector<int> names;
        namesIn(s.definition, names, 0);
        for (const int n : names)
            checkCycle(n, state, depth + 1);
        state[i] = 2;
    }

    void namesIn(int expr, std::vector<int>& names, int depth)
    {
        if (expr < 0 || depth > 4 * kMaxDepth)
            return;
        const Expr& e = tree_->exprs[static_cast<std::size_t>(expr)];
        if (e.op == Op::Name)
            names.push_back(static_cast<int>(e.number));
        namesIn(e.a, names, depth + 1);
        namesIn(e.b, names, depth + 1);
        namesIn(e.c, names, depth + 1);
    }

    // Counts the repeating streams and marks the streams on the way to one.
    bool markRepeat(int index, int& repeats, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        Stream& stream = tree_->streams[static_cast<std::size_t>(index)];
        bool holds = stream.repeating;
        if (stream.repeating)
            ++repeats;
        bool endVariation = false;
        for (const Item& item : stream.items) {
            if (item.kind == ItemKind::Stream && markRepeat(item.stream, repeats, depth + 1)) {
                if (stream.count != 1 || stream.repeating)
                    failAt(item.offset, "expected the repeating stream outside any repeated "
                                        "one");
                holds = true;
            }
            if (item.kind == ItemKind::Variation) {
                endVariation = endVariation || item.alternatives[2] >= 0;
                for (const int alternative : item.alternatives)
                    if (alternative >= 0 && markRepeat(alternative, repeats, depth + 1))
                        failAt(item.offset, "expected no repeating stream in a variation");
            }
        }
        tree_->streams[static_cast<std::size_t>(index)].holdsRepeat = holds;
        tree_->streams[static_cast<std::size_t>(index)].endVariation = endVariation;
        return holds;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool haveSpecs_ = false;
    bool inChoice_ = false;
    std::unique_ptr<Tree> tree_;
    std::map<std::string, int> slots_;
    std::vector<std::size_t> firstSeen_;
};

} // namespace

std::string ParseError::text() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

namespace {

// A tree is kept for as long as its protocol is (a decode parses the table's protocols as it
// first tries them, and keeps them): its lists are given back what they grew by while read.
void fitToSize(Tree& tree)
{
    for (Stream& stream : tree.streams)
        stream.items.shrink_to_fit();
    for (BitSpec& bitspec : tree.bitspecs)
        bitspec.symbols.shrink_to_fit();
    for (Slot& slot : tree.slots)
        slot.name.shrink_to_fit();
    tree.exprs.shrink_to_fit();
    tree.streams.shrink_to_fit();
    tree.bitspecs.shrink_to_fit();
    tree.slots.shrink_to_fit();
    tree.parameters.shrink_to_fit();
    tree.parameterSlots.shrink_to_fit();
    tree.parameterDefaults.shrink_to_fit();
    tree.fieldMasks.shrink_to_fit();
}

} // namespace

Protocol::Parsed Protocol::parse(std::string_view text)
{
    Parser parser(text);
    Parsed parsed;
    if (text.size() > 65536) {
        parsed.error.message = "expected an IRP text of at most 64 KiB";
        return parsed;
    }
    try {
        std::unique_ptr<Tree> tree = parser.run();
        fitToSize(*tree);
        parsed.protocol.emplace(Protocol(std::move(tree)));
    } catch (const Failure&) {
        parsed.error = parser.error;
    }
    return parsed;
}

} // namespace tavrel::irp
