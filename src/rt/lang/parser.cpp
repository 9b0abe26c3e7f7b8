// Lexer and recursive-descent parser of program texts.
#include <cmath>
#include <string>
#include <vector>

#include "rt/lang/nodes.h"

namespace rt::lang::detail {

namespace {

// Turns a program text into a tree of nodes in two passes. The lexer first cuts the whole text
// into a token list that ends with End; recursive descent then walks that list through one shared
// position. Each precedence level has a method that calls the next tighter one, from assignment
// down to primary, and brackets lead back up to expr. A stack of parameter names decides which
// names are block parameters, and a depth counter bounds nesting. Errors leave as a Syntax error
// with the column.
enum class Tok {
  End, Num, Str, Ident, MacroName, Amp, True, False, Nil, And, Or, Not,
  LParen, RParen, LBrace, RBrace, LBrack, RBrack, Comma, Pipe, Colon, Arrow, Assign, At,
  Plus, Minus, Star, Slash, Percent, Power, Eq, EqEq, Ne, Lt, Le, Gt, Ge, Dollar,
};

struct Token {
  Tok t = Tok::End;
  int col = 0;      // 1-based
  std::string s;    // identifier, macro name, text bytes
  double num = 0;
  // Digits after the decimal point, passed on to the number Value: "2.50" gives num 2.5 and dec 2.
  int dec = 0;
};

// ASCII letters and underscore only, so a byte above 127 outside a quoted text ends up as
// "unexpected character".
bool isIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(unsigned char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  // s_ is taken from the caller's source and not from the copy in src_, so source has to outlive
  // the parser. parse() meets this by running the parser within one expression.
  explicit Parser(const Text& source) : src_(source), s_(source.view()) {}

  std::shared_ptr<Code> run() {
    lex();
    auto code = std::make_shared<Code>();
    code->source = src_;
    // A text of nothing but white space lexes to End alone and is refused here, so root is not
    // left null.
    if (peek().t == Tok::End) fail(peek().col, "empty program text");
    std::vector<NodePtr> items;
    items.push_back(expr());
    while (accept(Tok::Comma)) items.push_back(expr());
    // Catches what the grammar could not use: in "a b" the expression ends after a, and b is
    // reported at column 3.
    if (peek().t != Tok::End) fail(peek().col, "unexpected " + describe(peek()));
    if (items.size() == 1) {
      // Has to be read before items[0] is moved into root. Parentheses leave no node of their own,
      // so "({|| 1})" sets the flag too, while "{|| 1}, 2" does not.
      code->blockLiteral = dynamic_cast<BlockLit*>(items[0].get()) != nullptr;
      code->root = std::move(items[0]);
    } else {
      auto l = std::make_unique<List>(1);
      l->items = std::move(items);
      code->root = std::move(l);
    }
    return code;
  }

 private:
  [[noreturn]] void fail(int col, const std::string& what) {
    Error e(ErrorCode::Syntax, "Syntax error: " + what, src_.toUtf8());
    e.column = col;
    throw e;
  }

  static std::string describe(const Token& t) {
    switch (t.t) {
      case Tok::End: return "end of text";
      case Tok::Ident: return "name " + t.s;
      case Tok::Num: return "number";
      case Tok::Str: return "text";
      default: return "symbol";
    }
  }

  // ---- lexer

  void lex() {
    std::size_t i = 0;
    const std::size_t n = s_.size();
    while (true) {
      while (i < n && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\r' || s_[i] == '\n')) ++i;
      Token t;
      // Counts bytes from the start of the text, not characters; braces() relies on this to cut a
      // block's source out of s_.
      t.col = static_cast<int>(i) + 1;
      // The closing End token carries the column just past the last byte, where errors about a
      // text that stops too early are reported.
      if (i >= n) {
        toks_.push_back(t);
        return;
      }
      unsigned char c = static_cast<unsigned char>(s_[i]);
      // Looks ahead without running off the text: past the end it answers 0, which matches no
      // symbol, digit or letter.
      auto next = [&](std::size_t k) -> unsigned char { return i + k < n ? static_cast<unsigned char>(s_[i + k]) : 0; };
      // Tested before the "." branch below, so that ".5" is a number and not the start of a dotted
      // word.
      if (isDigit(c) || (c == '.' && isDigit(next(1)))) {
        std::size_t j = i;
        while (j < n && isDigit(s_[j])) ++j;
        int dec = 0;
        // A point belongs to the number only when a digit follows, which leaves the one in
        // "1.AND.x" to the operator. Exponents are not read: "1e5" becomes the number 1 and then
        // the name e5.
        if (j < n && s_[j] == '.' && j + 1 < n && isDigit(s_[j + 1])) {
          ++j;
          while (j < n && isDigit(s_[j])) ++j, ++dec;
        }
        t.t = Tok::Num;
        t.num = std::stod(std::string(s_.substr(i, j - i)));
        t.dec = dec;
        i = j;
      } else if (isIdentStart(c)) {
        std::size_t j = i;
        while (j < n && isIdentChar(s_[j])) ++j;
        t.s = std::string(s_.substr(i, j - i));
        // NIL is the one keyword without dots and matches in either case. s keeps the spelling as
        // written; lower-case keys are made later, where names are resolved.
        t.t = nameKey(t.s) == "nil" ? Tok::Nil : Tok::Ident;
        i = j;
      } else if (c == '"' || c == '\'' || (c == '[' && !afterOperand())) {
        char close = c == '[' ? ']' : static_cast<char>(c);
        // There are no escapes: the text ends at the first closing character, so one that holds a
        // double quote has to be written in single quotes or brackets. Line breaks inside are
        // kept.
        std::size_t j = s_.find(close, i + 1);
        if (j == std::string_view::npos) fail(t.col, "text not closed");
        t.t = Tok::Str;
        t.s = std::string(s_.substr(i + 1, j - i - 1));
        i = j + 1;
      } else if (c == '.') {
        // .T. .F. .Y. .N. .AND. .OR. .NOT.
        std::size_t j = i + 1;
        while (j < n && isIdentStart(s_[j])) ++j;
        // At least one letter and a closing point are required, so "..", ".x" and a lone "." fail.
        // The bound is tested first because s_[j] may lie past the end.
        if (j >= n || s_[j] != '.' || j == i + 1) fail(t.col, "unexpected \".\"");
        std::string w = nameKey(s_.substr(i + 1, j - i - 1));
        if (w == "t" || w == "y") t.t = Tok::True;
        else if (w == "f" || w == "n") t.t = Tok::False;
        else if (w == "and") t.t = Tok::And;
        else if (w == "or") t.t = Tok::Or;
        else if (w == "not") t.t = Tok::Not;
        else fail(t.col, "unknown operator ." + w + ".");
        i = j + 1;
      } else if (c == '&') {
        // The name has to touch the "&". With a space between them the token is Amp, after which
        // the grammar insists on "(".
        if (isIdentStart(next(1))) {
          std::size_t j = i + 1;
          while (j < n && isIdentChar(s_[j])) ++j;
          t.t = Tok::MacroName;
          t.s = std::string(s_.substr(i + 1, j - i - 1));
          i = j;
        } else {
          t.t = Tok::Amp;
          ++i;
        }
      } else {
        // Two-character symbols are tried before single ones; otherwise ":=" would split into
        // Colon and Eq, and "<=" into Lt and Eq.
        auto two = [&](char a, char b) { return c == static_cast<unsigned char>(a) && next(1) == static_cast<unsigned char>(b); };
        std::size_t len = 1;
        if (two(':', '=')) t.t = Tok::Assign, len = 2;
        else if (two('-', '>')) t.t = Tok::Arrow, len = 2;
        else if (two('=', '=')) t.t = Tok::EqEq, len = 2;
        else if (two('!', '=') || two('<', '>')) t.t = Tok::Ne, len = 2;
        else if (two('<', '=')) t.t = Tok::Le, len = 2;
        else if (two('>', '=')) t.t = Tok::Ge, len = 2;
        else if (two('*', '*')) t.t = Tok::Power, len = 2;
        else {
          switch (c) {
            case '(': t.t = Tok::LParen; break;
            case ')': t.t = Tok::RParen; break;
            case '{': t.t = Tok::LBrace; break;
            case '}': t.t = Tok::RBrace; break;
            case '[': t.t = Tok::LBrack; break;
            case ']': t.t = Tok::RBrack; break;
            case ',': t.t = Tok::Comma; break;
            case '|': t.t = Tok::Pipe; break;
            case ':': t.t = Tok::Colon; break;
            case '@': t.t = Tok::At; break;
            case '+': t.t = Tok::Plus; break;
            case '-': t.t = Tok::Minus; break;
            case '*': t.t = Tok::Star; break;
            case '/': t.t = Tok::Slash; break;
            case '%': t.t = Tok::Percent; break;
            case '^': t.t = Tok::Power; break;
            case '=': t.t = Tok::Eq; break;
            // "#" is a third spelling of "!=" and "<>", as "^" is another one for "**".
            case '#': t.t = Tok::Ne; break;
            case '<': t.t = Tok::Lt; break;
            case '>': t.t = Tok::Gt; break;
            case '$': t.t = Tok::Dollar; break;
            case '!': t.t = Tok::Not; break;
            default: fail(t.col, "unexpected character");
          }
        }
        i += len;
      }
      toks_.push_back(std::move(t));
    }
  }

  // "[" starts a text unless it follows an operand, where it indexes.
  bool afterOperand() const {
    if (toks_.empty()) return false;
    // Only the previous token counts, not the spacing: "a[1]" and "a [1]" both index, while in "a
    // + [x]" the bracket opens a text.
    switch (toks_.back().t) {
      case Tok::Num: case Tok::Str: case Tok::Ident: case Tok::MacroName: case Tok::True:
      case Tok::False: case Tok::Nil: case Tok::RParen: case Tok::RBrack: case Tok::RBrace:
        return true;
      default:
        return false;
    }
  }

  // ---- token stream

  const Token& peek(std::size_t k = 0) const {
    // Looking beyond the list yields the End token again, so callers can peek ahead without a
    // bounds check. This needs lex() to have run, since an empty list has no back().
    std::size_t i = pos_ + k;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  // Stays on End instead of stepping past it. The references returned remain valid through later
  // parsing, because toks_ does not change once lex() is done; several methods keep one while
  // parsing an operand.
  const Token& take() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
  bool accept(Tok t) {
    if (peek().t != t) return false;
    take();
    return true;
  }
  const Token& expect(Tok t, const char* what) {
    if (peek().t != t) fail(peek().col, std::string("expected ") + what + ", found " + describe(peek()));
    return take();
  }

  // ---- grammar

  // The depth of the tree is bounded so that a malformed text cannot exhaust the stack when it
  // is parsed, evaluated or freed. Nest counts one level of nesting; a chain of operators
  // (a + b + c ...) counts a level for each operator, as its tree is as deep as it is long.
  static constexpr int kMaxDepth = 1000;
  struct Nest {
    Parser& p;
    int levels = 0;
    // With counted false it starts at no levels, and the operator loops add one through more() for
    // each operator they meet.
    explicit Nest(Parser& parser, bool counted = true) : p(parser) {
      if (counted) more();
    }
    void more() {
      ++levels;
      if (++p.depth_ > kMaxDepth) p.fail(p.peek().col, "nested too deeply");
    }
    // Gives back exactly the levels this object added, so siblings do not add up: only nesting
    // that is still open counts against the limit.
    ~Nest() { p.depth_ -= levels; }
  };

  // A pair of parentheses costs two levels, one here and one in unary(). "((1))" reaches depth 6,
  // so 499 pairs around a number fit within kMaxDepth and 500 do not.
  NodePtr expr() {
    Nest nest(*this);
    return assignment();
  }

  NodePtr assignment() {
    NodePtr lhs = orExpr();
    if (peek().t == Tok::Assign) {
      Nest nest(*this);
      int col = take().col;
      // The left side is parsed as a full expression and judged afterwards: "a + b := 1" fails at
      // column 7, the place of the ":=".
      if (!lhs->assignable()) fail(col, "cannot assign to this");
      // Recursing here makes assignment group to the right: "a := b := 1" assigns to b first and
      // hands the result to a.
      NodePtr rhs = assignment();
      return std::make_unique<Assign>(col, std::move(lhs), std::move(rhs));
    }
    return lhs;
  }

  NodePtr orExpr() {
    NodePtr a = andExpr();
    Nest chain(*this, false);
    while (peek().t == Tok::Or) {
      chain.more();
      int col = take().col;
      // std::move(a) merely passes a reference; a is emptied inside make_unique, after andExpr()
      // has returned. The order in which the arguments are evaluated therefore does not matter,
      // here and in the loops below.
      a = std::make_unique<Logic>(col, false, std::move(a), andExpr());
    }
    return a;
  }

  NodePtr andExpr() {
    NodePtr a = relation();
    Nest chain(*this, false);
    while (peek().t == Tok::And) {
      chain.more();
      int col = take().col;
      a = std::make_unique<Logic>(col, true, std::move(a), relation());
    }
    return a;
  }

  // All comparisons and "$" share one level and group to the left, so "a < b < c" compares the
  // outcome of "a < b" with c.
  NodePtr relation() {
    NodePtr a = additive();
    Nest chain(*this, false);
    while (true) {
      Op op;
      switch (peek().t) {
        case Tok::Eq: op = Op::Eq; break;
        case Tok::EqEq: op = Op::ExactEq; break;
        case Tok::Ne: op = Op::Ne; break;
        case Tok::Lt: op = Op::Lt; break;
        case Tok::Le: op = Op::Le; break;
        case Tok::Gt: op = Op::Gt; break;
        case Tok::Ge: op = Op::Ge; break;
        case Tok::Dollar: op = Op::Contains; break;
        default: return a;
      }
      chain.more();
      int col = take().col;
      a = std::make_unique<Binary>(col, op, std::move(a), additive());
    }
  }

  NodePtr additive() {
    NodePtr a = multiplicative();
    Nest chain(*this, false);
    while (peek().t == Tok::Plus || peek().t == Tok::Minus) {
      chain.more();
      const Token& t = take();
      Op op = t.t == Tok::Plus ? Op::Add : Op::Sub;
      a = std::make_unique<Binary>(t.col, op, std::move(a), multiplicative());
    }
    return a;
  }

  NodePtr multiplicative() {
    NodePtr a = power();
    Nest chain(*this, false);
    while (peek().t == Tok::Star || peek().t == Tok::Slash || peek().t == Tok::Percent) {
      chain.more();
      const Token& t = take();
      // The three operators rank equally and group to the left: "8 / 4 * 2" is (8 / 4) * 2.
      Op op = t.t == Tok::Star ? Op::Mul : t.t == Tok::Slash ? Op::Div : Op::Mod;
      a = std::make_unique<Binary>(t.col, op, std::move(a), power());
    }
    return a;
  }

  // Groups to the left, so "2 ** 3 ** 2" is (2 ** 3) ** 2. Its operands are unary expressions: in
  // "-2 ** 2" the sign belongs to the first 2, and "2 ** -1" needs no parentheses.
  NodePtr power() {
    NodePtr a = unary();
    Nest chain(*this, false);
    while (peek().t == Tok::Power) {
      chain.more();
      int col = take().col;
      a = std::make_unique<Binary>(col, Op::Pow, std::move(a), unary());
    }
    return a;
  }

  NodePtr unary() {
    Nest nest(*this);
    const Token& t = peek();
    if (t.t == Tok::Not) {
      int col = take().col;
      // The operand is a unary expression, so .NOT. binds tighter than comparison: ".NOT. a = b"
      // is read as (.NOT. a) = b.
      return std::make_unique<Unary>(col, Op::Not, unary());
    }
    if (t.t == Tok::Minus || t.t == Tok::Plus) {
      bool neg = t.t == Tok::Minus;
      int col = take().col;
      NodePtr x = unary();
      // A sign before a number literal is folded into it, keeping width and decimals, so "-5" is a
      // Literal and not an operation. Signs before other operands stay as Unary nodes and are
      // applied at evaluation.
      if (auto* lit = dynamic_cast<Literal*>(x.get()); lit && lit->value.isNumber()) {
        if (neg) lit->value = Value::number(-lit->value.num(), lit->value.width(), lit->value.dec());
        return x;
      }
      return std::make_unique<Unary>(col, neg ? Op::Neg : Op::Plus, std::move(x));
    }
    // Has to be noted before primary() consumes the "(", as the node it returns no longer shows
    // whether there were parentheses.
    bool paren = peek().t == Tok::LParen;
    return postfix(primary(), paren);
  }

  // paren: x is a parenthesised expression, which may name an area: (expr)->field.
  NodePtr postfix(NodePtr x, bool paren) {
    Nest chain(*this, false);
    // The permission for "->" lasts for the first suffix only: "(a)->f" is accepted, "(a)[1]->f"
    // is not.
    for (;; paren = false) {
      const Token& t = peek();
      if (t.t == Tok::LBrack || t.t == Tok::Colon || t.t == Tok::Arrow) chain.more();
      if (t.t == Tok::LBrack) {
        int col = take().col;
        // "a[1, 2]" builds the same nesting as "a[1][2]": the first Index becomes the base of the
        // second.
        do {
          auto ix = std::make_unique<Index>(col);
          ix->base = std::move(x);
          ix->index = expr();
          x = std::move(ix);
        } while (accept(Tok::Comma));
        expect(Tok::RBrack, "\"]\"");
      } else if (t.t == Tok::Colon) {
        int col = take().col;
        const Token& m = expect(Tok::Ident, "a member name after \":\"");
        auto s = std::make_unique<Send>(col);
        s->object = std::move(x);
        s->name = m.s;
        // The parentheses decide the kind: "o:x" stays assignable, "o:x()" is a call even without
        // arguments and cannot be assigned to.
        if (accept(Tok::LParen)) {
          s->call = true;
          s->args = arguments();
        }
        x = std::move(s);
      } else if (t.t == Tok::Arrow) {
        // Names and number literals consume their arrow in identifier() and primary(), so an arrow
        // arriving here needs a parenthesised left side.
        if (!paren) fail(t.col, "\"->\" needs an alias, an area number or (expression)");
        x = aliased(std::move(x));
      } else {
        return x;
      }
    }
  }

  // After "area ->": a field, a macro field, or (expr) evaluated in the area.
  NodePtr aliased(NodePtr area) {
    // Callers leave the arrow in place for this method to take. For a field, a null area stands
    // for the context area.
    int col = expect(Tok::Arrow, "\"->\"").col;
    const Token& t = peek();
    if (t.t == Tok::LParen) {
      take();
      auto a = std::make_unique<AliasExpr>(col);
      a->area = std::move(area);
      a->expr = exprList(col);
      expect(Tok::RParen, "\")\"");
      return a;
    }
    auto f = std::make_unique<AliasField>(col);
    f->area = std::move(area);
    if (t.t == Tok::Ident) {
      f->field = take().s;
    } else if (t.t == Tok::MacroName) {
      const Token& m = take();
      // The macro's variable is resolved like another bare name, so in "1->&c" a block parameter c
      // is found before a variable c.
      f->nameExpr = nameNode(m.col, m.s);
    } else if (t.t == Tok::Amp) {
      take();
      expect(Tok::LParen, "\"(\" after \"&\"");
      f->nameExpr = expr();
      expect(Tok::RParen, "\")\"");
    } else {
      fail(t.col, "expected a field name after \"->\"");
    }
    return f;
  }

  NodePtr exprList(int col) {
    NodePtr first = expr();
    // A single expression is returned bare; a List node appears only when a comma follows.
    if (peek().t != Tok::Comma) return first;
    auto l = std::make_unique<List>(col);
    l->items.push_back(std::move(first));
    while (accept(Tok::Comma)) l->items.push_back(expr());
    return l;
  }

  std::vector<Arg> arguments() {  // after "("
    std::vector<Arg> args;
    // Commas separate and do not terminate, so an omitted argument still counts: "f()" has none,
    // "f(,)" has two empty ones, and "f(a,)" has a and an empty one.
    if (accept(Tok::RParen)) return args;
    while (true) {
      Arg a;
      if (peek().t == Tok::At) {
        int col = take().col;
        // Only a primary with its suffixes may follow "@", so "@a + 1" stops at the "+" with an
        // error.
        a.node = postfix(primary(), false);
        if (!a.node->assignable()) fail(col, "\"@\" needs a variable, field, member or element");
        a.byRef = true;
      } else if (peek().t != Tok::Comma && peek().t != Tok::RParen) {
        a.node = expr();
      }
      args.push_back(std::move(a));
      if (accept(Tok::Comma)) continue;
      expect(Tok::RParen, "\",\" or \")\"");
      return args;
    }
  }

  // A name that is not called: block parameter or variable/field.
  NodePtr nameNode(int col, const std::string& name) {
    std::string key = nameKey(name);
    // Searches from the innermost block outwards, so an inner parameter hides an outer one of the
    // same name. In "{|a| {|b| a + b}}" b becomes up 0, index 0 and a becomes up 1, index 0. A
    // name found in no scope is left to be resolved at evaluation.
    for (int up = 0; up < static_cast<int>(scopes_.size()); ++up) {
      const auto& sc = scopes_[scopes_.size() - 1 - up];
      for (std::size_t i = 0; i < sc.size(); ++i)
        if (sc[i] == key) return std::make_unique<Param>(col, up, i);
    }
    return std::make_unique<Name>(col, name, key);
  }

  NodePtr primary() {
    const Token& t = peek();
    int col = t.col;
    switch (t.t) {
      case Tok::Num: {
        const Token& n = take();
        NodePtr lit = std::make_unique<Literal>(col, Value::number(n.num, -1, n.dec));
        // A number names an area without parentheses, as in "2->name"; the arrow is handled here
        // because postfix() would refuse it.
        if (peek().t == Tok::Arrow) return aliased(std::move(lit));
        return lit;
      }
      case Tok::Str:
        return std::make_unique<Literal>(col, Value(Text::fromBytes(take().s)));
      case Tok::True: take(); return std::make_unique<Literal>(col, Value(true));
      case Tok::False: take(); return std::make_unique<Literal>(col, Value(false));
      case Tok::Nil: take(); return std::make_unique<Literal>(col, Value());
      case Tok::Ident: return identifier();
      case Tok::MacroName: {
        const Token& m = take();
        // A "(" after the macro turns it into a call of the function the text names; without it
        // the text itself is evaluated.
        if (accept(Tok::LParen)) {
          auto mc = std::make_unique<MacroCall>(col);
          mc->nameExpr = nameNode(col, m.s);
          mc->args = arguments();
          return mc;
        }
        auto mac = std::make_unique<Macro>(col);
        mac->text = nameNode(col, m.s);
        return mac;
      }
      case Tok::Amp: {
        take();
        expect(Tok::LParen, "\"(\" after \"&\"");
        NodePtr e = expr();
        expect(Tok::RParen, "\")\"");
        if (accept(Tok::LParen)) {
          auto mc = std::make_unique<MacroCall>(col);
          mc->nameExpr = std::move(e);
          mc->args = arguments();
          return mc;
        }
        auto mac = std::make_unique<Macro>(col);
        mac->text = std::move(e);
        return mac;
      }
      case Tok::LParen: {
        take();
        NodePtr e = exprList(col);
        expect(Tok::RParen, "\")\"");
        return e;
      }
      case Tok::LBrace: return braces();
      default:
        fail(col, "unexpected " + describe(t));
    }
  }

  NodePtr identifier() {
    const Token& t = take();
    int col = t.col;
    std::string name = t.s;
    std::string key = nameKey(name);
    if (peek().t == Tok::LParen) {
      take();
      std::vector<Arg> args = arguments();
      // With another number of arguments, "if" and "iif" remain ordinary function calls, looked up
      // by name.
      if ((key == "iif" || key == "if") && args.size() == 3) {
        auto n = std::make_unique<IIf>(col);
        for (auto& a : args)
          if (!a.node || a.byRef) fail(col, "IIf needs three plain arguments");
        n->cond = std::move(args[0].node);
        n->then = std::move(args[1].node);
        n->otherwise = std::move(args[2].node);
        return n;
      }
      if (key == "pcount" && args.empty()) return std::make_unique<PCount>(col);
      auto c = std::make_unique<Call>(col, name, key);
      c->args = std::move(args);
      return c;
    }
    if (peek().t == Tok::Arrow) {
      // These prefixes are tested before the general alias case, so m, memvar, field and _field
      // are not taken as area aliases when written bare before an arrow.
      if (key == "m" || key == "memvar") {
        take();
        const Token& v = expect(Tok::Ident, "a variable name after \"->\"");
        return std::make_unique<MemVar>(col, v.s, nameKey(v.s));
      }
      if (key == "field" || key == "_field") return aliased(nullptr);
      // The alias is stored as a text literal in its written spelling, so the name before the
      // arrow is not looked up as a variable.
      return aliased(std::make_unique<Literal>(col, Value(Text::fromBytes(name))));
    }
    return nameNode(col, name);
  }

  // {a, b}, {} or a block {|a, b| e1, e2}
  NodePtr braces() {
    const Token& open = take();
    int col = open.col;
    if (peek().t == Tok::Pipe) {
      take();
      std::vector<std::string> params;
      if (peek().t != Tok::Pipe) {
        do {
          const Token& p = expect(Tok::Ident, "a parameter name");
          std::string k = nameKey(p.s);
          // Compares lower-case keys, so "{|a, A| a}" is a duplicate as well.
          for (const auto& q : params)
            if (q == k) fail(p.col, "parameter " + p.s + " twice");
          params.push_back(k);
        } while (accept(Tok::Comma));
      }
      expect(Tok::Pipe, "\"|\"");
      auto b = std::make_unique<BlockLit>(col);
      // The count has to be taken before the next line moves params away.
      b->params = params.size();
      // The names must be on the stack while the body is parsed and off it afterwards, since
      // nameNode() counts levels from the top of this stack.
      scopes_.push_back(std::move(params));
      if (peek().t != Tok::RBrace) {  // {||} does nothing and answers NIL
        b->body.push_back(expr());
        while (accept(Tok::Comma)) b->body.push_back(expr());
      }
      scopes_.pop_back();
      const Token& close = expect(Tok::RBrace, "\"}\"");
      // Cuts out the block with both braces; columns are 1-based and substr is not. In "x := {||
      // 1}" the braces are at columns 6 and 11, which gives substr(5, 6), "{|| 1}".
      b->source = Text::fromBytes(std::string(s_.substr(col - 1, close.col - col + 1)));
      return b;
    }
    auto a = std::make_unique<ArrayLit>(col);
    // "{}" has to be caught here, because the loop below adds an element before it looks for "}".
    // So "{,}" has two empty elements and "{1,}" has 1 and an empty one.
    if (accept(Tok::RBrace)) return a;
    while (true) {
      if (peek().t == Tok::Comma || peek().t == Tok::RBrace) a->items.push_back(nullptr);
      else a->items.push_back(expr());
      if (accept(Tok::Comma)) continue;
      expect(Tok::RBrace, "\",\" or \"}\"");
      return a;
    }
  }

  Text src_;
  std::string_view s_;
  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  std::vector<std::vector<std::string>> scopes_;  // parameter names of the enclosing blocks
  // Levels held by the Nest objects now alive; it falls again as they go out of scope.
  int depth_ = 0;
};

}  // namespace

std::shared_ptr<Code> parse(const Text& source) { return Parser(source).run(); }

// Folds A to Z only and leaves other bytes as they are, so the key does not depend on the locale.
std::string nameKey(std::string_view name) {
  std::string k(name);
  for (char& ch : k)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return k;
}

}  // namespace rt::lang::detail
