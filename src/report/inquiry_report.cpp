/*
 * Looks up the inquiry a request names in the catalogue, then either runs it into printable tables
 * or words a note about asking by product id instead. The two are independent: the note changes
 * nothing in the run.
 */
#include "report/inquiry_report.h"

#include "inquiries/key_resolution.h"

namespace report {

const QStringList& inquiryNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const inquiries::Inquiry& in : inquiries::catalogue()) n << in.name;
        return n;
    }();
    return names;
}

std::vector<TextTable> runInquiry(db::Session& session, const settings::Flags& flags, const Request& rq,
                                  const QDate& today) {
    const inquiries::Inquiry& inquiry = inquiries::inquiryNamed(rq.inquiry);
    return inquiries::runToTables(inquiry, {session, rq.product, rq.options, flags, today});
}

QString KeyNotes::askByIdNote(db::Session& session, const Request& rq) {
    const inquiries::Inquiry& inquiry = inquiries::inquiryNamed(rq.inquiry);
    // The card and the tabs that match barcodes find the product themselves.
    if (inquiries::matchesBarcodes(inquiry) || inquiry.tab == inquiries::kCardTab) return {};
    // Keyed by the product text exactly as the request holds it, so one key under several
    // inquiries is resolved once; a lookup that throws leaves nothing cached.
    auto known = resolved_.find(rq.product);
    if (known == resolved_.end()) known = resolved_.emplace(rq.product, inquiries::resolveKey(session, rq.product)).first;
    return inquiries::askByIdText(inquiry, known->second, rq.product);
}

}  // namespace report
