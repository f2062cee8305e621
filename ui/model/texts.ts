// Fixed texts of the document model: clause wording, contract types and the seed
// legal-basis library. Generated once from the agreed wording; keep every character.

import type { ContractTypeInfo, LegalBasisEntry } from "./types";

/** Article 3: rights and duties of Party A. */
export const defaultPartyAClauseLines: readonly string[] = Object.freeze([
  "Yêu cầu Bên B thực hiện công việc theo đúng chất lượng, số lượng, thời hạn, địa điểm thỏa thuận tại Điều 2 hợp đồng này.",
  "Trường hợp Bên B vi phạm nghiêm trọng nghĩa vụ thì Bên A có quyền đơn phương chấm dứt thực hiện hợp đồng và yêu cầu bồi thường thiệt hại 100% giá trị hợp đồng.",
  "Được phép yêu cầu, thỏa thuận Bên B thay đổi chi tiết nội dung, quy cách của sản phẩm trong phạm vi cho phép và được Bên B chấp thuận.",
  "Cung cấp cho Bên B thông tin, tài liệu và các phương tiện cần thiết để thực hiện công việc, nếu có thỏa thuận hoặc việc thực hiện công việc đòi hỏi.",
  "Bên A cam kết thanh toán cho Bên B theo đúng quy định tại Điều 5 của hợp đồng này. Bảo đảm điều kiện không gian, thời gian cho Bên B thực hiện hợp đồng.",
]);

/** Article 4: rights and duties of Party B. */
export const defaultPartyBClauseLines: readonly string[] = Object.freeze([
  "Yêu cầu Bên A cung cấp thông tin, tài liệu và phương tiện để thực hiện công việc.",
  "Được thay đổi điều kiện dịch vụ vì lợi ích của Bên A mà không nhất thiết phải chờ ý kiến của Bên A, nếu việc chờ ý kiến sẽ gây thiệt hại cho Bên A, nhưng phải báo ngay cho Bên A.",
  "Yêu cầu Bên A thanh toán giá trị hợp đồng theo đúng quy định tại Điều 5 của hợp đồng.",
  "Thực hiện công việc đúng chất lượng, số lượng, thời hạn, địa điểm thỏa thuận tại hợp đồng này.",
  "Không được giao cho người khác thực hiện thay công việc nếu không có sự đồng ý bằng văn bản của Bên A.",
  "Bảo quản và phải giao lại cho Bên A tài liệu và phương tiện được giao sau khi hoàn thành công việc (nếu có).",
  "Báo ngay cho Bên A về việc thông tin, tài liệu không đầy đủ, phương tiện không bảo đảm chất lượng để hoàn thành công việc.",
  "Giữ bí mật thông tin mà mình biết được trong thời gian thực hiện công việc.",
  "Cung cấp đầy đủ hóa đơn, chứng từ đúng quy định cho Bên A.",
]);

export const defaultAdvancePaymentText = "Không";
export const defaultPaymentMethodText = "Chuyển khoản 100%, trong vòng 60 ngày kể từ ngày nội dung hợp đồng được hai bên thống nhất nghiệm thu, Bên B cung cấp đầy đủ hóa đơn, chứng từ đúng quy định cho Bên A.";
export const defaultContractFormLabel = "Trọn gói";
export const defaultCopiesCount = 2;
/** Days a quotation stays valid unless the user says otherwise. */
export const defaultValidityDays = 30;
/** Share of the table width, in per cent, of a schedule column the user adds. */
export const addedScheduleColumnWidth = 18;

export interface ArticleText {
  readonly title: string;
  readonly body: readonly string[];
}

/** Articles 7 onward of the set "10_clauses". */
export const tenClauseArticles: readonly ArticleText[] = Object.freeze([
  {
    title: "Trách nhiệm do vi phạm hợp đồng, thưởng và phạt do vi phạm hợp đồng",
    body: [
      "1. Nếu một trong các Bên vi phạm các cam kết, nghĩa vụ trong quá trình thực hiện Hợp đồng dẫn đến việc không hoàn thành hoặc không đạt yêu cầu quy định trong Hợp đồng thì ngoài việc phải bồi thường mọi thiệt hại thực tế phát sinh theo quy định của pháp luật và các chi phí hợp lý để ngăn chặn thiệt hại thì còn bị phạt vi phạm. Mức phạt do vi phạm hợp đồng: 10% tổng giá trị Hợp đồng trước thuế.",
      "2. Điều khoản hủy hoãn dịch vụ: Bên A thông báo hủy Hợp đồng trước 12 giờ đồng hồ tính đến thời điểm tổ chức chương trình sẽ chịu phạt Hợp đồng cho Bên B 100% giá trị Hợp đồng theo quy định tại Điều 5 Hợp đồng.",
    ],
  },
  {
    title: "Giải quyết tranh chấp trong hợp đồng",
    body: [
      "1. Trường hợp có vướng mắc trong quá trình thực hiện hợp đồng, hai bên sẽ cùng nhau bàn bạc thống nhất để tìm biện pháp giải quyết trên tinh thần hợp tác tương trợ giúp đỡ lẫn nhau.",
      "2. Trường hợp không đạt được thỏa thuận giữa hai bên mà không thể giải quyết thông qua thương lượng thì sẽ đưa lên Tòa án nhân dân có thẩm quyền để giải quyết. Phán quyết của Tòa án sẽ là cuối cùng và hai bên có nghĩa vụ phải tuân theo, mọi chi phí tranh tụng tại Tòa án nhân dân có thẩm quyền do bên thua kiện chi trả.",
    ],
  },
  {
    title: "Rủi ro và bất khả kháng",
    body: [
      "1. Rủi ro: Nếu xảy ra trường hợp rủi ro do tác động khách quan mang lại, hai bên phải cùng nhau bàn bạc, khắc phục hậu quả trên cơ sở cùng chia sẻ và hợp tác.",
      "2. Sự kiện bất khả kháng là sự kiện xảy ra mang tính chất khách quan và nằm ngoài tầm soát của các bên như: thiên tai, địch họa, chiến tranh, dịch bệnh... và các thảm họa khác chưa lường hết được, sự thay đổi chính sách hoặc bị ngăn cấm của cơ quan có thẩm quyền của Nhà nước Việt Nam.",
      "3. Việc một bên không hoàn thành nghĩa vụ của mình do trường hợp bất khả kháng sẽ không phải là cơ sở để bên kia chấm dứt Hợp đồng. Tuy nhiên bên bị ảnh hưởng bởi sự bất khả kháng phải có nghĩa vụ tiến hành các biện pháp ngăn ngừa hợp lý và thông báo ngay cho bên kia.",
      "4. Trong trường hợp xảy ra sự kiện bất khả kháng, thời gian thực hiện Hợp đồng sẽ được kéo dài bằng khoảng thời gian diễn ra sự kiện bất khả kháng mà bên bị ảnh hưởng không thực hiện được các nghĩa vụ của mình theo hợp đồng.",
      "5. Trong trường hợp xảy ra sự kiện bất khả kháng do mưa lớn, bão, dịch bệnh... dẫn đến việc chương trình không thể tổ chức nhưng Bên B đã triển khai các hạng mục chuẩn bị, hai bên thống nhất mức thanh toán theo khối lượng đã thực hiện hoặc theo thông báo hoãn/hủy trước 12 giờ (100%) / trước 48 giờ (75%).",
    ],
  },
  {
    title: "Hiệu lực hợp đồng",
    body: [
      "1. Hợp đồng có hiệu lực kể từ ngày ký.",
      "2. Hợp đồng hết hiệu lực sau khi hai bên tiến hành thanh lý hợp đồng theo luật định.",
    ],
  },
]);

/** Articles 7 onward of the set "9_clauses". */
export const nineClauseArticles: readonly ArticleText[] = Object.freeze([
  {
    title: "Đơn phương chấm dứt thực hiện hợp đồng dịch vụ",
    body: [
      "1. Trường hợp việc tiếp tục thực hiện công việc không có lợi cho Bên A hoặc chương trình Bên A có sự thay đổi thì Bên A có quyền đơn phương chấm dứt thực hiện hợp đồng, nhưng phải báo cho Bên B biết trước 01 ngày. Bên A phải trả tiền dịch vụ theo phần dịch vụ mà Bên B đã thực hiện theo nghiệm thu và bồi thường thiệt hại.",
      "2. Trường hợp Bên A vi phạm nghiêm trọng nghĩa vụ thì Bên B có quyền đơn phương chấm dứt thực hiện hợp đồng và yêu cầu bồi thường thiệt hại.",
    ],
  },
  {
    title: "Phương thức giải quyết tranh chấp",
    body: [
      "Trong quá trình thực hiện hợp đồng, nếu có vấn đề phát sinh cần giải quyết, thì hai bên tiến hành thỏa thuận và thống nhất giải quyết kịp thời, hợp tình và hợp lý. Trường hợp không thỏa thuận được thì một trong các bên có quyền khởi kiện tại Tòa án có thẩm quyền theo quy định của pháp luật.",
    ],
  },
  {
    title: "Hiệu lực hợp đồng",
    body: [
      "1. Hợp đồng có hiệu lực kể từ ngày ký.",
      "2. Hợp đồng hết hiệu lực sau khi hai bên tiến hành thanh lý hợp đồng theo luật định.",
    ],
  },
]);

export const contractTypeRows: readonly ContractTypeInfo[] = Object.freeze([
  { id: "design", name: "Thiết kế / Bộ nhận diện", shortDesc: "Thiết kế logo, backdrop, ấn phẩm sự kiện; bàn giao file qua email & link tải.", badge: "Thiết kế", accent: "bg-blue-600 text-white" },
  { id: "production", name: "Sản xuất hàng hóa / Đồng phục", shortDesc: "Nhiều mặt hàng, tự tách chưa VAT + VAT 8%/10%, hỗ trợ chèn ảnh thiết kế.", badge: "Sản xuất & VAT", accent: "bg-emerald-600 text-white" },
  { id: "tvc", name: "Sản xuất TVC / Quay dựng", shortDesc: "Chi tiết kỹ thuật TVC, chia nguồn đa tài khoản & Phụ lục Kịch bản Voice/Text.", badge: "TVC & Kịch bản", accent: "bg-violet-600 text-white" },
  { id: "visual_video", name: "Visual / Video / Trailer (Phân nhóm)", shortDesc: "Bảng phân cấp La Mã (I, II, III), căn cứ thương thảo & QĐ phê duyệt KQLCNT.", badge: "Nhóm I–II–III", accent: "bg-amber-600 text-white" },
  { id: "event_media", name: "Media / Quay chụp Họp báo – Sự kiện", shortDesc: "Kèm bảng lịch trình thời gian – địa điểm trong Điều 2 và nhiều link bàn giao.", badge: "Lịch trình", accent: "bg-rose-600 text-white" },
  { id: "website", name: "Thiết kế & Xây dựng Website", shortDesc: "Chia tiến độ nhiều giai đoạn, tự sinh tương ứng nhiều Biên bản bàn giao.", badge: "Đa giai đoạn", accent: "bg-cyan-600 text-white" },
]);

export const legalBasisSeedRows: readonly LegalBasisEntry[] = Object.freeze([
  {
    id: "lb_civil",
    label: "Bộ luật Dân sự 91/2015/QH13",
    text: "Căn cứ Bộ luật Dân sự số 91/2015/QH13 được Quốc hội nước CHXHCN Việt Nam thông qua ngày 24/11/2015, có hiệu lực từ ngày 01/01/2017;",
    enabledByDefault: true,
    category: "law",
  },
  {
    id: "lb_commerce",
    label: "Luật Thương mại 36/2005/QH11",
    text: "Căn cứ Luật Thương mại số 36/2005/QH11 được Quốc hội nước CHXHCN Việt Nam thông qua ngày 14/6/2005, có hiệu lực từ ngày 01/01/2006;",
    enabledByDefault: true,
    category: "law",
  },
  {
    id: "lb_bidding",
    label: "Luật Đấu thầu 22/2023/QH15",
    text: "Căn cứ Luật Đấu thầu số 22/2023/QH15 của Quốc hội;",
    enabledByDefault: true,
    category: "procurement",
  },
  {
    id: "lb_decree_214",
    label: "Nghị định 214/2025/NĐ-CP về lựa chọn nhà thầu",
    text: "Căn cứ Nghị định số 214/2025/NĐ-CP ngày 04/8/2025 của Chính phủ quy định chi tiết một số điều và biện pháp thi hành Luật Đấu thầu về lựa chọn nhà thầu;",
    enabledByDefault: true,
    category: "procurement",
  },
  {
    id: "lb_needs",
    label: "Khả năng và nhu cầu của hai bên",
    text: "Căn cứ khả năng và nhu cầu của hai bên;",
    enabledByDefault: true,
    category: "custom",
  },
]);
