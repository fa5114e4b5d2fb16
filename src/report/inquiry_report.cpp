#include "report/inquiry_report.h"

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

}  // namespace report
