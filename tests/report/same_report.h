// Two report models member by member, every number to the bit (NaN and -0
// included), each difference named.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "report/report.h"

namespace menutrave::report {

// Copies the eight bytes of the double into an integer, which memcpy may do where a pointer cast
// would break the aliasing rules. As doubles, a NaN differs from itself and -0 equals 0. As
// integers, a NaN equals a NaN with the same bits and -0 differs from 0.
inline std::uint64_t bitsOf(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The integers decide the comparison. The doubles are added to the message because a bit pattern
// printed as an integer can't be read as a coordinate.
inline void expectSamePoint(const Point& a, const Point& b, const std::string& where) {
    EXPECT_EQ(bitsOf(a.x), bitsOf(b.x)) << where << ".x: " << a.x << " against " << b.x;
    EXPECT_EQ(bitsOf(a.y), bitsOf(b.y)) << where << ".y: " << a.y << " against " << b.y;
}

// Must return void, because ASSERT_EQ leaves the function with a plain return. That return ends
// this function only: the caller goes on to its next comparison.
inline void expectSameDiagram(const Diagram& a, const Diagram& b, const std::string& where) {
    // Equal sizes are required before the loop, which indexes both curves by the length of the
    // first. Without the check a shorter second curve would be read past its end.
    ASSERT_EQ(a.curve.size(), b.curve.size()) << where;
    for (std::size_t k = 0; k < a.curve.size(); ++k)
        expectSamePoint(a.curve[k], b.curve[k], where + ".curve[" + std::to_string(k) + "]");
    ASSERT_EQ(a.marks.size(), b.marks.size()) << where;
    for (std::size_t k = 0; k < a.marks.size(); ++k) {
        // The index goes into the label, so a failure reads like "moment.marks[2].x".
        expectSamePoint(a.marks[k].at, b.marks[k].at, where + ".marks[" + std::to_string(k) + "]");
        EXPECT_EQ(a.marks[k].caption, b.marks[k].caption) << where;
    }
    // The ranges are doubles too, so they go through bitsOf like the points. The label names the
    // diagram, and the printed expression tells which end of which axis differs.
    EXPECT_EQ(bitsOf(a.xMin), bitsOf(b.xMin)) << where;
    EXPECT_EQ(bitsOf(a.xMax), bitsOf(b.xMax)) << where;
    EXPECT_EQ(bitsOf(a.yMin), bitsOf(b.yMin)) << where;
    EXPECT_EQ(bitsOf(a.yMax), bitsOf(b.yMax)) << where;
}

// Goes through the report from its title data to the envelope. A differing text or value is
// recorded and the comparison goes on, but two lists of unequal length end the function there, so
// the members after them are not compared in that run.
inline void expectSameReport(const Report& a, const Report& b) {
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.commit, b.commit);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.separator, b.separator);
    ASSERT_EQ(a.identification.size(), b.identification.size());
    for (std::size_t k = 0; k < a.identification.size(); ++k) {
        // Google Test prints the expression with a literal k in it, so the index is streamed to
        // tell which entry differs. The other loops do the same.
        EXPECT_EQ(a.identification[k].caption, b.identification[k].caption) << k;
        EXPECT_EQ(a.identification[k].text, b.identification[k].text) << k;
    }
    ASSERT_EQ(a.code.size(), b.code.size());
    for (std::size_t k = 0; k < a.code.size(); ++k) {
        EXPECT_EQ(a.code[k].caption, b.code[k].caption) << k;
        EXPECT_EQ(a.code[k].text, b.code[k].text) << k;
    }
    // Both lists have the same element type, so one loop body serves them. The pairs hold
    // pointers, which spares copying the lists.
    for (const auto& [one, other] :
         {std::pair{&a.references, &b.references}, std::pair{&a.signature, &b.signature}}) {
        // This return leaves the whole function, not just the loop: if the references differ in
        // length, the signature is not compared either.
        ASSERT_EQ(one->size(), other->size());
        for (std::size_t k = 0; k < one->size(); ++k) {
            EXPECT_EQ((*one)[k].caption, (*other)[k].caption) << k;
            EXPECT_EQ((*one)[k].text, (*other)[k].text) << k;
        }
    }
    EXPECT_EQ(a.checksFailed, b.checksFailed);
    EXPECT_EQ(a.verdictTitle, b.verdictTitle);
    EXPECT_EQ(a.verdict, b.verdict);
    EXPECT_EQ(a.analysis, b.analysis);
    ASSERT_EQ(a.exact.size(), b.exact.size());
    for (std::size_t k = 0; k < a.exact.size(); ++k) {
        EXPECT_EQ(a.exact[k].quantity, b.exact[k].quantity) << k;
        EXPECT_EQ(a.exact[k].x, b.exact[k].x) << k;
        EXPECT_EQ(a.exact[k].value, b.exact[k].value) << k;
        EXPECT_EQ(a.exact[k].unit, b.exact[k].unit) << k;
    }
    EXPECT_EQ(a.labelsTitle, b.labelsTitle);
    EXPECT_EQ(a.tolerance, b.tolerance);
    EXPECT_EQ(a.validationIntro, b.validationIntro);
    ASSERT_EQ(a.validation.size(), b.validation.size());
    for (std::size_t k = 0; k < a.validation.size(); ++k) {
        EXPECT_EQ(a.validation[k].scheme, b.validation[k].scheme) << k;
        EXPECT_EQ(a.validation[k].quantity, b.validation[k].quantity) << k;
        EXPECT_EQ(a.validation[k].closedForm, b.validation[k].closedForm) << k;
        EXPECT_EQ(a.validation[k].expected, b.validation[k].expected) << k;
        EXPECT_EQ(a.validation[k].computed, b.validation[k].computed) << k;
        EXPECT_EQ(a.validation[k].passed, b.validation[k].passed) << k;
    }
    EXPECT_EQ(a.validationOwnScheme, b.validationOwnScheme);
    EXPECT_EQ(a.validationOwnNote, b.validationOwnNote);
    EXPECT_EQ(a.judgement, b.judgement);
    ASSERT_EQ(a.inputs.size(), b.inputs.size());
    for (std::size_t k = 0; k < a.inputs.size(); ++k) {
        EXPECT_EQ(a.inputs[k].quantity, b.inputs[k].quantity) << k;
        EXPECT_EQ(a.inputs[k].symbol, b.inputs[k].symbol) << k;
        EXPECT_EQ(a.inputs[k].text, b.inputs[k].text) << k;
        EXPECT_EQ(a.inputs[k].unit, b.inputs[k].unit) << k;
    }
    EXPECT_EQ(a.inputsNote, b.inputsNote);
    EXPECT_EQ(a.signConvention, b.signConvention);
    EXPECT_EQ(a.formula, b.formula);
    EXPECT_EQ(a.shearFormula, b.shearFormula);
    EXPECT_EQ(a.sampling, b.sampling);
    ASSERT_EQ(a.results.size(), b.results.size());
    for (std::size_t k = 0; k < a.results.size(); ++k) {
        EXPECT_EQ(a.results[k].caption, b.results[k].caption) << k;
        EXPECT_EQ(a.results[k].text, b.results[k].text) << k;
        EXPECT_EQ(a.results[k].unit, b.results[k].unit) << k;
    }
    ASSERT_EQ(a.checks.size(), b.checks.size());
    for (std::size_t k = 0; k < a.checks.size(); ++k) {
        EXPECT_EQ(a.checks[k].quantity, b.checks[k].quantity) << k;
        EXPECT_EQ(a.checks[k].values, b.checks[k].values) << k;
        EXPECT_EQ(a.checks[k].verdict, b.checks[k].verdict) << k;
        EXPECT_EQ(a.checks[k].note, b.checks[k].note) << k;
        // The outcome is compared besides the verdict, so two checks that read alike but differ in
        // outcome still fail.
        EXPECT_EQ(a.checks[k].outcome, b.checks[k].outcome) << k;
    }
    // A fatal failure inside expectSameDiagram returns here, so the shear diagram is compared even
    // when the moment curves differ in length. The last argument is what tells the two apart in
    // the messages.
    expectSameDiagram(a.moment, b.moment, "moment");
    expectSameDiagram(a.shear, b.shear, "shear");
    EXPECT_EQ(a.sampleCount, b.sampleCount);
    EXPECT_EQ(a.drawnCount, b.drawnCount);
    ASSERT_EQ(a.table.size(), b.table.size());
    for (std::size_t k = 0; k < a.table.size(); ++k) {
        EXPECT_EQ(a.table[k].x, b.table[k].x) << k;
        EXPECT_EQ(a.table[k].M, b.table[k].M) << k;
        EXPECT_EQ(a.table[k].V, b.table[k].V) << k;
    }
    EXPECT_EQ(a.command, b.command);
    // Short names for the two envelope chapters; as references they copy nothing.
    const EnvelopeChapter &ea = a.envelope, &eb = b.envelope;
    EXPECT_EQ(ea.title, eb.title);
    EXPECT_EQ(ea.heading, eb.heading);
    EXPECT_EQ(ea.linearity, eb.linearity);
    ASSERT_EQ(ea.rows.size(), eb.rows.size());
    for (std::size_t k = 0; k < ea.rows.size(); ++k) {
        const CombinationLine &ra = ea.rows[k], &rb = eb.rows[k];
        // Seven texts are compared as one list, so a failure prints both rows whole. The outer
        // parentheses are needed: the preprocessor would otherwise take the commas inside the
        // braces as separators between macro arguments.
        EXPECT_EQ((std::vector<std::string>{ra.name, ra.kind, ra.Q, ra.Ms, ra.Md, ra.Ts, ra.Td}),
                  (std::vector<std::string>{rb.name, rb.kind, rb.Q, rb.Ms, rb.Md, rb.Ts, rb.Td}))
            << k;
        EXPECT_EQ(ra.failed, rb.failed) << k;
    }
    EXPECT_EQ(ea.failed, eb.failed);
    EXPECT_EQ(ea.verdict, eb.verdict);
    ASSERT_EQ(ea.groups.size(), eb.groups.size());
    for (std::size_t k = 0; k < ea.groups.size(); ++k) {
        EXPECT_EQ(ea.groups[k].title, eb.groups[k].title) << k;
        // The lines of a group are compared as one value, so they need no size check or loop of
        // their own.
        EXPECT_EQ(ea.groups[k].lines, eb.groups[k].lines) << k;
    }
    expectSameDiagram(ea.moment, eb.moment, "envelope");
    // The smallest values are bare curves without a diagram. Each is put into a Diagram with only
    // its curve set, so that expectSameDiagram compares it point by point, to the bit.
    Diagram lowerA, lowerB;
    lowerA.curve = ea.momentMin;
    lowerB.curve = eb.momentMin;
    expectSameDiagram(lowerA, lowerB, "envelope's smallest M");
    expectSameDiagram(ea.shear, eb.shear, "envelope's shear");
    // The same two diagrams are used again; the assignments replace the moment curves, which have
    // been compared by now.
    lowerA.curve = ea.shearMin;
    lowerB.curve = eb.shearMin;
    expectSameDiagram(lowerA, lowerB, "envelope's smallest V");
}

}  // namespace menutrave::report
